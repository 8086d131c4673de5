// analyse3 and analyse4 through the C interface, their figures computed from the charts themselves.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analyse3.h"
#include "helpers/cgats_files.h"
#include "helpers/lcms_oracle.h"
#include "helpers/ti3_chart.h"
#include "helpers/tool_handle.h"
#include "helpers/xicclu.h"
#include "support/platform.h"

namespace fs = std::filesystem;
using namespace vantrel;
using namespace vantrel::test;

namespace {

const std::string kCmyk = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B";
// Only the order test checks that this file exists; the profile tests skip on their fixtures
// instead.
const std::string kFogra = SystemIccDir() + "FOGRA39L.ti3";

using Lab3 = std::array<double, 3>;
// CIE76 ΔE, the plain Euclidean distance in Lab: (50, 0, 0) against (53, 4, 0) gives 5.
double Dist(const Lab3& p, const Lab3& q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}
// Scales a figure to the host's integer thousandths, rounding half up for the non-negative values
// used here: 1.3334 gives 1333.9 and so 1333, and 0.2 gives 200.
int HostValue(double v) { return static_cast<int>(v * 1000.0 + 0.5); }

// The figures an operator reads, from the charts themselves: dE76 of patch i against patch i (mean
// 0 below a total of 0.02), and the whites averaged over the patches without ink (K below 1 %).
Lab3 PaperWhite(const std::vector<ChartPatch>& chart) {
    // Patches with no cyan, magenta or yellow and black under 1 % are summed; the ++count inside
    // the condition is always nonzero, so it counts them without ending the test.
    Lab3 sum{};
    int count = 0;
    for (const ChartPatch& p : chart)
        if (p.cmyk[0] == 0 && p.cmyk[1] == 0 && p.cmyk[2] == 0 && p.cmyk[3] < 1 && ++count)
            for (int c = 0; c < 3; ++c) sum[c] += p.lab[c];
    // A chart without any paper patch divides by 1 and gives Lab 0, 0, 0 instead of dividing by
    // zero.
    for (double& v : sum) v /= std::max(count, 1);
    return sum;
}
// Pairs patches by index, so meas must hold at least as many patches as ref; returns mean ΔE,
// maximum ΔE and the distance between the paper whites, each in thousandths.
std::array<int, 3> Figures(const std::vector<ChartPatch>& ref, const std::vector<ChartPatch>& meas) {
    double sum = 0, maximum = 0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        sum += Dist(ref[i].lab, meas[i].lab);
        maximum = std::max(maximum, Dist(ref[i].lab, meas[i].lab));
    }
    // A total under 0.02 makes the mean exactly 0: a total of 0.015 over 10 patches would
    // otherwise give 0.0015, which HostValue turns into 2.
    const double mean = sum >= 0.02 ? sum / static_cast<double>(ref.size()) : 0.0;
    // The measured white comes first, but the distance is symmetric, so the order does not change
    // the figure.
    return {HostValue(mean), HostValue(maximum), HostValue(Dist(PaperWhite(meas), PaperWhite(ref)))};
}
// Writes a chart as CGATS text under kCmyk, one row per patch with a 1-based ID, taken as the row
// count before the push.
std::string ChartText(const std::vector<ChartPatch>& chart) {
    std::vector<std::string> rows;
    for (const ChartPatch& p : chart) {
        rows.push_back(std::to_string(rows.size() + 1));  // six decimals: the charts' values stand exactly
        for (double v : {p.cmyk[0], p.cmyk[1], p.cmyk[2], p.cmyk[3], p.lab[0], p.lab[1], p.lab[2]})
            rows.back() += " " + std::to_string(v);
    }
    return Cgats(kCmyk, rows);
}

// A tool whose directory holds the identity profiles; every file is the test's own copy.
struct Host {
    TempDir dir;
    // The trailing slash matters: the tool takes this string as the directory holding its
    // profiles.
    ToolHandle tool{dir.Slash().c_str()};
    // The -777 sentinel shows whether an export wrote its outputs at all; the empty-path run
    // checks that it stays.
    int out[4] = {-777, -777, -777, -777};
    // Copies a chart or profile into the temporary directory, so any file the tool writes beside
    // it lands there.
    std::string Copy(const std::string& from, const std::string& to) { return WriteText(dir, to, ReadText(from)); }
    // Passes the paper profile, reference profile, reference chart and measurement, and asserts
    // the return code, which is 0 unless the caller names another.
    void Run4(const std::string& paper, const std::string& refIcc, const std::string& ref, const std::string& meas,
              int result = 0) {
        ASSERT_EQ(analyse4(tool.h, paper.c_str(), refIcc.c_str(), ref.c_str(), meas.c_str(), &out[0], &out[1], &out[2],
                           &out[3]), result);
    }
    // analyse3 always gets an empty first path here, and only its two outputs are filled.
    void Run3(const std::string& link, const std::string& ref, const std::string& meas) {
        ASSERT_EQ(analyse3(tool.h, "", link.c_str(), ref.c_str(), meas.c_str(), &out[0], &out[1]), 0);
    }
};

// Clears the fixed ISD path for each test; whatever stood there comes back at the end.
class Analyse4 : public ::testing::Test {
protected:
    // Moves a profile already at the ISD path aside, so each test starts without one.
    Analyse4() {
        if (fs::exists(path)) fs::rename(path, saved);
    }
    // Uses the error_code overloads so neither a missing file nor a failed rename throws out of
    // the destructor.
    ~Analyse4() override {
        fs::remove(path, e);
        if (fs::exists(saved)) fs::rename(saved, path, e);
    }
    // saved is built from path, which is declared first in the same line and so is ready when
    // saved is initialised.
    const std::string path = platform::IsdProfilePath(), saved = path + ".saved-by-test";
    std::error_code e;
};

}  // namespace

// The FOGRA39 reference against the FOGRA40 measurement, once with each paper profile; only the
// fourth output, the gamut share, depends on the paper.
TEST_F(Analyse4, PressChartsGiveTheirOwnFiguresAndAPaperOfSmallerGamutHoldsFewer) {
    const std::string fogra = FixtureProfile("FOGRA39L"), swop = FixtureProfile("TR003");
    // Both paper profiles come from Argyll fixtures, so the test is skipped when either is
    // missing.
    if (fogra.empty() || swop.empty()) GTEST_SKIP() << "no Argyll fixtures";
    // share[0] holds the FOGRA39L paper's gamut share and share[1] the TR003 paper's, in
    // thousandths.
    int share[2] = {};
    for (int paper = 0; paper < 2; ++paper) {
        Host host;
        // Both charts are copied, so the tool's files are written in the temporary directory
        // rather than beside the system charts.
        const std::string ref = host.Copy(kFogra, "r"), meas = host.Copy(SystemIccDir() + "FOGRA40L.ti3", "m");
        host.Run4(paper == 0 ? fogra : swop, "", ref, meas);
        const std::array<int, 3> want = Figures(ReadCmykChart(ref), ReadCmykChart(meas));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(host.out[k], want[k]) << k;
        share[paper] = host.out[3];
    }
    // In thousandths, so more than 80 % of the chart lies in the FOGRA39L gamut.
    EXPECT_GT(share[0], 80000);  // the chart's own printing condition
    // The TR003 paper must hold at least five points fewer.
    EXPECT_LT(share[1], share[0] - 5000);
}

// The measurement reversed (same count) is rewritten in the reference's order; a reversed subset
// has the reference rewritten in its order. Both by first match, in the writer's layout.
TEST_F(Analyse4, ChartsInAnotherOrderAreAlignedByFirstMatch) {
    if (!fs::exists(kFogra)) GTEST_SKIP() << "no FOGRA data";
    const std::vector<ChartPatch> ref39 = ReadCmykChart(kFogra), f40 = ReadCmykChart(SystemIccDir() + "FOGRA40L.ti3");
    std::vector<ChartPatch> reversed(f40.rbegin(), f40.rend()), subset;
    // Every seventh patch of the reversed chart, so the counts differ and the reference is the
    // file rewritten.
    for (std::size_t i = 0; i < reversed.size(); i += 7) subset.push_back(reversed[i]);
    for (const bool whole : {true, false}) {
        Host host;
        const std::vector<ChartPatch>& measured = whole ? reversed : subset;
        const std::string ref = host.Copy(kFogra, "r"), meas = WriteText(host.dir, "m", ChartText(measured));
        host.Run4("", "", ref, meas);
        // The expected aligned chart: in the whole case the reference order, with each patch's Lab
        // taken from the first measured patch of equal CMYK; in the subset case the measured
        // order, with Lab from the reference.
        std::vector<ChartPatch> aligned = whole ? ref39 : measured;
        const std::vector<ChartPatch>& scanned = whole ? measured : ref39;
        for (ChartPatch& p : aligned)
            p.lab = std::find_if(scanned.begin(), scanned.end(), [&](auto& q) { return q.cmyk == p.cmyk; })->lab;
        // The aligned file is written beside the chart it rewrites, under that name plus ".$$$".
        const std::string written = (whole ? meas : ref) + ".$$$";
        const std::vector<ChartPatch> file = ReadCmykChart(written);
        ASSERT_EQ(file.size(), aligned.size());
        for (std::size_t i = 0; i < file.size(); ++i) {
            EXPECT_EQ(file[i].cmyk, aligned[i].cmyk) << i;
            // The written decimals allow a difference of up to 5e-5.
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(file[i].lab[c], aligned[i].lab[c], 5e-5) << i;
        }
        const std::array<int, 3> want = whole ? Figures(ref39, aligned) : Figures(aligned, measured);
        EXPECT_EQ(host.out[0], want[0]);
        EXPECT_EQ(host.out[1], want[1]);
        EXPECT_EQ(host.out[2], HostValue(Dist(PaperWhite(measured), PaperWhite(ref39))));  // whites as given
    }
    // When the aligned file cannot be written the export says so and gives the unaligned figures.
    Host host;
    const std::string ref = WriteText(host.dir, "r", Cgats(kCmyk, {"1 0 0 0 0 95 0 0", "2 50 0 0 0 60 0 0"}));
    const std::string meas =
        WriteText(host.dir, "m", Cgats(kCmyk, {"1 0 0 0 0 95 0 0", "2 5 0 0 0 1 0 0", "3 9 0 0 0 6 0 0"}));
    // A directory at the ".$$$" path stops the aligned file from being written.
    fs::create_directory(meas + ".$$$");
    host.Run4("", "", ref, meas, kFileNotWritten);
    // 100000 in thousandths is a ΔE of 100.
    EXPECT_EQ(host.out[0], 100000);
    EXPECT_EQ(host.out[1], 100000);
}

TEST_F(Analyse4, TheReferenceProfilePredictsAMissingReference) {
    const std::string fogra = FixtureProfile("FOGRA39L");
    if (fogra.empty()) GTEST_SKIP() << "no Argyll fixture";
    Host host;
    const std::string profile = host.Copy(fogra, "ref.icc");
    // The fractional device values 39.5 and 60.25 show how the predictions round their device
    // values.
    const std::vector<ChartPatch> measured = {
        {{0, 0, 0, 0}, {95, 0, 0}}, {{39.5, 0, 0, 0}, {50, 10, -10}}, {{100, 60.25, 0, 20}, {30, 0, -30}}};
    // With no reference chart, the tool writes the profile's predictions beside the profile, as
    // the profile path plus ".it8".
    host.Run4("", profile, "", WriteText(host.dir, "proof.it8", ChartText(measured)));
    const std::vector<ChartPatch> simulated = ReadCmykChart(profile + ".it8");
    ASSERT_EQ(simulated.size(), measured.size());
    const LcmsTransform t = MakeLcmsTransform(profile, TYPE_CMYK_DBL, true, INTENT_ABSOLUTE_COLORIMETRIC);
    for (std::size_t i = 0; i < measured.size(); ++i) {
        // Half rounds up: 39.5 becomes 40 and 60.25 becomes 60.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(simulated[i].cmyk[c], std::trunc(measured[i].cmyk[c] + 0.5)) << i;
        std::array<double, 3> want;
        cmsDoTransform(t.get(), measured[i].cmyk.data(), want.data(), 1);
        // Within 1 ΔE of lcms2's absolute colorimetric prediction for the measured device values.
        EXPECT_LT(Dist(simulated[i].lab, want), 1.0) << i;
    }
    const std::array<int, 3> want = Figures(simulated, measured);  // judged against the predictions
    for (int k = 0; k < 3; ++k) EXPECT_EQ(host.out[k], want[k]);

    // An RGB proof is predicted through the RGB conversion, device values on 0..255, absolute as
    // Argyll has it (lcms2 takes a v2 display profile's media white for D50).
    if (!fs::exists(SystemIccDir() + "sRGB.icc") || !HaveXicclu()) return;
    Host rgbHost;
    const std::string srgb = rgbHost.Copy(SystemIccDir() + "sRGB.icc", "srgb.icc");
    rgbHost.Run4("", srgb, "", WriteText(rgbHost.dir, "rgb.it8", Cgats("ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B",
                                                                       {"1 255 255 255 95 0 0", "2 200 40 10 50 50 50"})));
    const PlainTable rgb = ParsePlain(srgb + ".it8");
    // xicclu takes device values on 0..100, so 255 becomes 100 and 200 becomes 200 / 2.55, about
    // 78.43.
    const auto argyll = XiccluRows("-ff -ia", srgb, {{100, 100, 100}, {200 / 2.55, 40 / 2.55, 10 / 2.55}});
    ASSERT_EQ(rgb.rows.size(), 2u);
    ASSERT_EQ(argyll.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        Lab3 got;
        // Builds the column names LAB_L, LAB_A and LAB_B by indexing the string "LAB".
        for (int c = 0; c < 3; ++c) got[c] = rgb.Value(i, rgb.Column(std::string("LAB_") + "LAB"[c]));
        EXPECT_LT(Dist(got, {argyll[i][0], argyll[i][1], argyll[i][2]}), 0.2) << i;
    }
    // The written chart keeps device values on 0..255.
    EXPECT_EQ(rgb.Value(1, rgb.Column("RGB_R")), 200);
}

TEST_F(Analyse4, AProfileOfTheNeutralSizeAtTheIsdPathReplacesTheMeasurementFirst) {
    for (const bool known : {true, false}) {
        Host host;
        fs::copy_file(host.dir.File("neutral.3cc"), path);
        // One appended byte makes the file's size differ from the neutral profile's.
        if (!known) std::ofstream(path, std::ios::app | std::ios::binary) << '\0';
        const std::string text = Cgats(kCmyk, {"1 0 0 0 0 95 0 0", "2 40 0 0 0 60 -20 -30"});
        const std::string ref = WriteText(host.dir, "ref.it8", text), meas = WriteText(host.dir, "meas.it8", text);
        host.Run4("", "", ref, meas);
        // The converted measurement is written as the measurement path plus "isd.it8" only when
        // the profile has the expected size.
        EXPECT_EQ(fs::exists(meas + "isd.it8"), known);
        EXPECT_EQ(ReadText(meas), known ? ReadText(meas + "isd.it8") : text);
        EXPECT_LT(host.out[0], known ? 100 : 1);  // through the identity, within its precision
        // Removed so that the next pass and the destructor find the ISD path empty.
        fs::remove(path);
    }
}

// Bad charts through both exports: clean figures, no crash, the given files untouched.
TEST_F(Analyse4, BadChartsGiveCleanFigures) {
    // Walks a CMY grid of 101 steps per channel with black 0 and every Lab 50, 0, 0: row 10303 is
    // "10303 0 1 1 0 50 0 0".
    std::vector<std::string> many;
    for (int i = 0; i < 20000; ++i)
        many.push_back(std::to_string(i + 1) + " " + std::to_string(i % 101) + " " + std::to_string(i / 101 % 101) +
                       " " + std::to_string(i / 10201) + " 0 50 0 0");
    const std::string xyz =
        Cgats("ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z", {"1 0 0 0 0 96 99 82", "2 9 0 0 0 20 20 20"});
    const struct {
        const char* name;
        std::string ref, meas;
        std::array<int, 4> want;
    } cases[] = {
        {"no device columns", Cgats("ID LAB_L LAB_A LAB_B", {"1 95 0 0", "2 50 0 0"}),
         Cgats("ID LAB_L LAB_A LAB_B", {"1 95 0 0", "2 51 0 0"}), {255000, 300000, 0, 0}},
        {"XYZ only", xyz, xyz, {0, 0, 0, 0}},
        {"one patch", Cgats(kCmyk, {"1 0 0 0 0 95 0 0"}), Cgats(kCmyk, {"1 0 0 0 0 94 0 0"}), {1000, 1000, 0, 0}},
        {"20000 patches", Cgats(kCmyk, many), Cgats(kCmyk, many), {0, 0, 0, 0}},
        {"different kinds", Cgats("ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B", {"1 255 255 255 95 0 0", "2 0 0 0 5 0 0"}),
         Cgats(kCmyk, {"1 0 0 0 0 95 0 0", "2 0 0 0 100 5 0 0"}), {255000, 300000, 0, 0}},
    };
    // Every case goes through analyse4 and then through analyse3 with the neutral link.
    for (const auto& c : cases) {
        for (const bool three : {false, true}) {
            Host host;
            const std::string ref = WriteText(host.dir, "r", c.ref), meas = WriteText(host.dir, "m", c.meas);
            if (three) host.Run3(host.dir.File("neutral.3cc"), ref, meas);
            else host.Run4("", "", ref, meas);
            // analyse3 fills only the first two outputs.
            for (int k = 0; k < (three ? 2 : 4); ++k) EXPECT_EQ(host.out[k], c.want[k]) << c.name << " out" << k + 1;
            // The input charts must still read exactly as written.
            EXPECT_EQ(ReadText(ref) + ReadText(meas), c.ref + c.meas) << c.name;
        }
    }
    Host host;  // no measurement: nothing happens
    host.Run4("", "", "", "");
    EXPECT_EQ(host.out[0], -777);
    // Null pointers for every path and output return 0.
    EXPECT_EQ(analyse4(host.tool.h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(Analyse3, RepeatedPatchesOfOneMeasurementAndCalibrationRunNumbers) {
    Host host;
    // 39.5 % rounds to 40 and groups with 40; K 0.4 rounds to 0; 39.49 % stays apart. Pairs 1, 2, 1.
    host.Run3("", "", WriteText(host.dir, "rep.it8", Cgats(kCmyk, {"1 39.5 0 0 0 50 0 0", "2 40 0 0 0 51 0 0",
                                                                    "3 40 0 0 0.4 52 0 0", "4 39.49 0 0 0 90 0 0"})));
    // The pairs differ by 1, 2 and 1, so the mean is 4 / 3, 1333 in thousandths, and the maximum
    // is 2, 2000.
    EXPECT_EQ(host.out[0], 1333);
    EXPECT_EQ(host.out[1], 2000);
    // A file without device columns gives the same 255000 and 300000 as in
    // BadChartsGiveCleanFigures.
    host.Run3("", "", WriteText(host.dir, "lab.it8", Cgats("ID LAB_L LAB_A LAB_B", {"1 50 0 0", "2 52 0 0"})));
    EXPECT_EQ(host.out[0], 255000);
    EXPECT_EQ(host.out[1], 300000);
    // "run_cal3" gives 3 and a bare "_cal" gives 0, so 3 * 10 + 0 = 30.
    EXPECT_EQ(CalibrationRun("d:/m/run_cal3.it8") * 10 + CalibrationRun("run_cal.it8"), 30);
    EXPECT_EQ(CalibrationRun("run.it8"), -1);
}

// The identity CMYK link (nodes every 25 %): the first run printed node (50, 25, 0, 0) as 48, 27, 0, 0. In
// the second run that patch is 0.3 worse and goes back; node (25, 0, 0, 0) is exactly 0.2 off and stays.
TEST(Analyse3, SecondCalibrationRunPutsBackNodesThatGotWorse) {
    Host host;
    // The original text of the link is kept, to show that the first run leaves the file unchanged.
    const std::string link = host.Copy(host.dir.File("cmyk2cmyk5neutral.mcc"), "link.mcc"), before = ReadText(link);
    // Every chart has five patches; only patches 2 and 3 differ between the runs.
    auto chart = [&](const char* name, const char* patch2, const char* patch3) {
        return WriteText(host.dir, name,
                         Cgats(kCmyk, {"1 0 0 0 0 95 0 0", patch2, patch3, "4 10 0 0 0 60 0 0", "5 0 0 0 50 40 0 0"}));
    };
    const std::string ref = chart("ref.it8", "2 50 25 0 0 50 0 0", "3 25 0 0 0 50 0 0"),
                      run2 = chart("m_cal2.it8", "2 50 25 0 0 50 0.3 0", "3 25 0 0 0 50 0.2 0");
    host.Run3(link, ref, chart("m_cal1.it8", "2 48 27 0 0 50 0 0", "3 25 0 0 0 50 0 0"));
    EXPECT_EQ(ReadText(link), before);  // nothing to compare with yet
    host.Run3(link, ref, run2);
    // The recalculation flag is 0 after the second run.
    EXPECT_EQ(host.tool.Tool().m_RecalcFlag, 0);
    EXPECT_EQ(host.out[0], 40);  // the second pass: patch 2 as the first run printed it, patch 3 0.2 off
    EXPECT_EQ(host.out[1], 200);
    // The merged chart is written as the second run's path plus "_merged.it8".
    const PlainTable merged = ParsePlain(run2 + "_merged.it8");
    ASSERT_EQ(merged.rows.size(), 5u);
    const int c = merged.Column("CMYK_C"), m = merged.Column("CMYK_M"), a = merged.Column("Lab_a");
    // Row 1 reads C 48 and M 27, which gives 48 * 100 + 27 = 4827.
    EXPECT_EQ(merged.Value(1, c) * 100 + merged.Value(1, m), 4827);
    EXPECT_EQ(merged.Value(1, a), 0);  // the previous run's colour
    EXPECT_NEAR(merged.Value(2, c), 25, 0.01);  // the link's own output at the node
    EXPECT_EQ(merged.Value(2, a), 0.2);
    // The link file prints node (50, 25, 0, 0) as 48, 27, 0, 0 now and (25, 0, 0, 0) as before.
    cmsHPROFILE profile = cmsOpenProfileFromFile(link.c_str(), "r");
    // The link is opened as a device link, so no output profile is given.
    cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(t, nullptr);
    const double in[2][4] = {{50, 25, 0, 0}, {25, 0, 0, 0}}, want[2][4] = {{48, 27, 0, 0}, {25, 0, 0, 0}};
    double out[2][4];
    cmsDoTransform(t, in, out, 2);
    // k / 4 picks the patch and k % 4 the channel.
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(out[k / 4][k % 4], want[k / 4][k % 4], 0.01) << k;
    cmsDeleteTransform(t);
    cmsCloseProfile(profile);
}
