// Exports whose writes fail half-way, as on a full disk: each says so in its result, and every
// file it would have written (profiles patched in place, copies, measurement files) is exactly as
// it was, with no half-written file beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "helpers/file_size_limit.h"
#include "helpers/test_paths.h"
#include "helpers/tool_handle.h"
#include "interface/tool_object.h"
#include "optimise/measured_corrections.h"
#include "optimise/optimize1.h"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

std::string CopyInto(const TempDir& dir, const std::string& from, const std::string& name) {
    fs::copy_file(from, dir.File(name), fs::copy_options::overwrite_existing);
    return dir.File(name);
}

}  // namespace

TEST(InterruptedWrites, EachExportReportsTheFailureAndLeavesEveryFileWhole) {
    const std::string fogra = FixtureProfile("FOGRA39L"), tr003 = FixtureProfile("TR003");
    const std::string ink7 = FixtureDir() + "ink-7CLR.icc", chart = SystemIccDir() + "TR003.ti3";
    if (fogra.empty() || tr003.empty() || !fs::exists(ink7) || !fs::exists(chart))
        GTEST_SKIP() << "fixture profiles or TR003.ti3 missing";
    // Below the size of every file written (the smallest, a five-point identity link, takes 9 kB):
    // each write stops part-way through.
    constexpr rlim_t kLimit = 4096;

    struct Case {
        const char* what;
        int expected;
        // Sets the folder up (in this process), then returns the export's call (run in the child).
        std::function<std::function<int()>(const TempDir&, ToolHandle&)> prepare;
    } cases[] = {
        {"optimize1 patches the B2A table of the profile in place", kOptimize1NotWritten,
         [&](const TempDir& d, ToolHandle& h) {
             const std::string paper = CopyInto(d, fogra, "paper.icc");
             return [&h, paper] { return optimize1(h.h, paper.c_str(), nullptr, nullptr); };
         }},
        {"optimize2 writes the corrected copy under a new name", kMeasuredNotWritten,
         [&](const TempDir& d, ToolHandle& h) {
             h.Tool().m_PaperName = h.Tool().m_RefName = CopyInto(d, fogra, "paper.icc");
             h.Tool().m_WriteExtra = 1;  // the white point too
             const std::string out = d.File("out.icc");
             return [&h, out] { return optimize2(h.h, out.c_str(), nullptr, nullptr, 0); };
         }},
        {"mergeMCHintoCMYK writes four tables into a copy over an older result", -1,
         [&](const TempDir& d, ToolHandle& h) {
             const std::string ref = CopyInto(d, ink7, "ref.icc"), paper = CopyInto(d, fogra, "paper.icc"),
                               out = CopyInto(d, tr003, "out.icc");
             return [&h, ref, paper, out] { return mergeMCHintoCMYK(h.h, ref.c_str(), paper.c_str(), out.c_str()); };
         }},
        {"analyse2 writes the ISD measurement and copies it over the result file", kFileNotWritten,
         [&](const TempDir& d, ToolHandle& h) {
             const std::string meas = CopyInto(d, chart, "run1.it8"), out = CopyInto(d, chart, "result.it8");
             const std::string isd = d.File("neutral.3cc");
             return [&h, isd, meas, out] { return analyse2(h.h, isd.c_str(), out.c_str(), meas.c_str(), nullptr, nullptr); };
         }},
        {"dllInit keeps identity profiles it cannot rewrite", 0,
         [&](const TempDir& d, ToolHandle&) {
             std::ofstream(d.File("neutral.3cc")) << "the host's own file";
             const std::string folder = d.Slash();
             return [folder] {
                 void* tool = nullptr;
                 const int result = dllInit(nullptr, &tool, folder.c_str());
                 dllFree(tool);
                 return result;
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ToolHandle tool(dir.Slash().c_str());  // writes the identity profiles before the limit
        const std::function<int()> run = c.prepare(dir, tool);
        const auto before = FolderContents(dir.Path());
        EXPECT_EQ(WithFileSizeLimit(kLimit, run), static_cast<unsigned char>(c.expected));
        EXPECT_EQ(FolderContents(dir.Path()), before);
    }
}
