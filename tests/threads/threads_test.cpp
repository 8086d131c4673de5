// Tool objects on separate threads share nothing but the files they are given: each job, in a
// folder of its own, gives the same numbers and bytes beside the others as alone. Also run with TSan.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/cgats_files.h"
#include "vantrel.h"

namespace vantrel::test {
namespace {

namespace fs = std::filesystem;

// What a job leaves: every return value and output number, then the bytes of the files it wrote.
using Outcome = std::vector<std::string>;

// A job drives one tool object through library calls inside its own folder and appends every
// result to the outcome.
struct Job {
    const char* name;
    std::function<void(void* tool, const TempDir& dir, Outcome& out)> run;
};

// Numbers are kept as text, so return values, outputs and file bytes compare together in one
// vector.
void Number(Outcome& out, int v) { out.push_back(std::to_string(v)); }

// Each job works on its own copy inside its folder, so no two threads ever open the same profile
// or chart.
std::string Copy(const std::string& from, const TempDir& dir, const char* name) {
    fs::copy_file(from, dir.File(name), fs::copy_options::overwrite_existing);
    return dir.File(name);
}

// Read-only sources; jobs only copy them.
const std::string kReference = SystemIccDir() + "FOGRA39L.ti3";
const std::string kMeasured = SystemIccDir() + "FOGRA40L.ti3";

std::vector<Job> Jobs() {
    return {
        {"Cmyk2Lab_Double", [](void* t, const TempDir& dir, Outcome& out) {
             const std::string p = Copy(FixtureProfile("FOGRA39L"), dir, "p.icc");
             // 625 is 5^4: the base-5 digits of n, times 25, give every percent combination; n = 7
             // gives cyan 50, magenta 25, yellow and black 0.
             std::vector<int> cmyk, lab(3 * 625), xyz(3 * 625);
             for (int n = 0; n < 625; ++n)
                 for (int c = 0; c < 4; ++c) cmyk.push_back(n / (c == 0 ? 1 : c == 1 ? 5 : c == 2 ? 25 : 125) % 5 * 25);  // percent
             Number(out, Cmyk2Lab_Double(t, p.c_str(), 625, cmyk.data(), 0, lab.data(), 0, xyz.data()));
             for (int v : lab) Number(out, v);
             for (int v : xyz) Number(out, v);
         }},
        {"RGB2Lab_Double", [](void* t, const TempDir& dir, Outcome& out) {
             const std::string p = Copy(SystemIccDir() + "sRGB.icc", dir, "p.icc");
             std::vector<int> rgb, lab(3 * 216), xyz(3 * 216);
             // 216 is 6^3: the base-6 digits of n, times 51, span 0 to 255; n = 40 gives 204, 0,
             // 51.
             for (int n = 0; n < 216; ++n)
                 for (int c = 0; c < 3; ++c) rgb.push_back(n / (c == 0 ? 1 : c == 1 ? 6 : 36) % 6 * 51);
             Number(out, RGB2Lab_Double(t, p.c_str(), 216, rgb.data(), 0, lab.data(), 0, xyz.data()));
             for (int v : lab) Number(out, v);
         }},
        {"analyse1", [](void* t, const TempDir& dir, Outcome& out) {
             const std::string p = Copy(FixtureProfile("TR003"), dir, "p.icc");
             for (int target = 0; target < 6; ++target) {
                 int lab[3] = {30000 + 10000 * target, 20000 - 8000 * target, 5000 * target - 10000};
                 // Only the first four entries start set; the other three start at zero, so the
                 // same starting values go in on every run.
                 int values[7] = {128000, 128000, 128000, 64000};
                 Number(out, analyse1(t, p.c_str(), lab, values));
                 for (int v : values) Number(out, v);
             }
         }},
        {"analyse3+optimize3", [](void* t, const TempDir& dir, Outcome& out) {
             const std::string ref = Copy(kReference, dir, "ref.ti3"), meas = Copy(kMeasured, dir, "meas.ti3");
             const std::string link = dir.File("neutral.3cc");
             // Zero-initialised, so a slot a call does not write still compares equal between
             // runs.
             int o[4] = {};
             Number(out, analyse3(t, "", link.c_str(), ref.c_str(), meas.c_str(), &o[0], &o[1]));
             Number(out, optimize3(t, link.c_str(), &o[2], &o[3], 0));
             for (int v : o) Number(out, v);
             // The link's bytes go into the outcome, so even a difference in the written file
             // shows up.
             out.push_back(ReadText(link));
         }},
        {"analyse4+optimize2", [](void* t, const TempDir& dir, Outcome& out) {
             const std::string paper = Copy(FixtureProfile("FOGRA39L"), dir, "paper.icc");
             const std::string ref = Copy(kReference, dir, "ref.ti3"), meas = Copy(kMeasured, dir, "meas.ti3");
             int o[6] = {};
             Number(out, analyse4(t, paper.c_str(), "", ref.c_str(), meas.c_str(), &o[0], &o[1], &o[2], &o[3]));
             Number(out, optimize2(t, dir.File("out.icc").c_str(), &o[4], &o[5], 0));
             for (int v : o) Number(out, v);
             out.push_back(ReadText(dir.File("out.icc")));
         }},
    };
}

// A fresh tool object in a fresh folder (which holds the identity profiles) for one job.
Outcome RunJob(const Job& job) {
    TempDir dir;
    void* tool = nullptr;
    Outcome out;
    // A failed init leaves an outcome of a single string, which the size check in the test then
    // rejects.
    if (dllInit(nullptr, &tool, dir.Slash().c_str()) != 0 || !tool) return {"dllInit failed"};
    job.run(tool, dir, out);
    dllFree(tool);
    return out;
}

TEST(Threads, ToolObjectsOnSeparateThreadsGiveTheSerialResults) {
    if (FixtureProfile("FOGRA39L").empty() || FixtureProfile("TR003").empty() || !fs::exists(kMeasured))
        GTEST_SKIP() << "no Argyll fixtures or FOGRA data";
    const std::vector<Job> jobs = Jobs();
    std::vector<Outcome> serial;
    // The serial run, one job at a time, gives the reference outcome for each job.
    for (const Job& job : jobs) serial.push_back(RunJob(job));

    // Two copies of every job run at once, so each job also runs beside itself in a separate
    // folder.
    constexpr int kCopies = 2;
    std::vector<Outcome> parallel(jobs.size() * kCopies);
    std::vector<std::thread> threads;
    for (std::size_t n = 0; n < parallel.size(); ++n)
        threads.emplace_back([&, n] { parallel[n] = RunJob(jobs[n % jobs.size()]); });
    for (std::thread& t : threads) t.join();

    for (std::size_t n = 0; n < parallel.size(); ++n) {
        const std::size_t j = n % jobs.size();
        SCOPED_TRACE(jobs[j].name);
        // Guards the index below: a failed init gives an outcome of only one string.
        ASSERT_GT(serial[j].size(), 1u);
        // The first entry is the first call's return value, and 0 means success.
        EXPECT_EQ(serial[j][0], "0") << "the job itself failed";
        // Compares the whole outcome, file bytes included; on a mismatch only the job name from
        // the trace is reported.
        EXPECT_TRUE(parallel[n] == serial[j]);
    }
}

}  // namespace
}  // namespace vantrel::test
