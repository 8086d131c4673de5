// optimize4: calibration runs of a device link through analyse3 and optimize4, measured with a
// printer that lcms2 evaluates.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "colour/colour_math.h"
#include "eval/eval_helpers.h"
#include "helpers/cgats_files.h"
#include "helpers/multi_ink_profiles.h"
#include "helpers/tool_handle.h"
#include "optimise/measured_corrections.h"

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A chart of the link's 5-point grid: every C, M, Y of 0, 25 .. 100 %, once without black (and
// extra inks) and once with 50 % black, or 50 % of the first extra ink (those never move the link).
std::vector<std::array<int, 7>> GridChart(int channels) {
    std::vector<std::array<int, 7>> chart;
    for (int other : {0, 50})
        for (int c = 0; c <= 100; c += 25)
            for (int m = 0; m <= 100; m += 25)
                for (int y = 0; y <= 100; y += 25)
                    chart.push_back({c, m, y, channels == 4 ? other : 0, channels == 4 ? 0 : other, 0, 0});
    return chart;
}

// Colours through lcms2, absolute colorimetric: a profile's A2B, optionally behind a link; CMYK
// or seven channels in percent; optionally a printer that prints everything (L, a, b) off.
struct Printer {
    std::shared_ptr<void> transform;
    cmsCIELab shift = {0, 0, 0};

    Printer(const std::string& profile, const std::string& link, int channels, cmsCIELab off = {0, 0, 0})
        : shift(off) {
        const cmsUInt32Number format =
            channels == 4 ? TYPE_CMYK_DBL : (COLORSPACE_SH(PT_MCH7) | CHANNELS_SH(7) | BYTES_SH(0) | FLOAT_SH(1));
        cmsHPROFILE chain[3] = {link.empty() ? nullptr : cmsOpenProfileFromFile(link.c_str(), "r"),
                                cmsOpenProfileFromFile(profile.c_str(), "r"), cmsCreateLab4Profile(nullptr)};
        cmsUInt32Number intents[3] = {INTENT_PERCEPTUAL, INTENT_ABSOLUTE_COLORIMETRIC, INTENT_ABSOLUTE_COLORIMETRIC};
        cmsBool bpc[3] = {0, 0, 0};
        cmsFloat64Number adapt[3] = {1, 1, 1};
        const int first = link.empty() ? 1 : 0;
        transform.reset(cmsCreateExtendedTransform(nullptr, 3 - first, chain + first, bpc, intents + first, adapt,
                                                   nullptr, 0, format, TYPE_Lab_DBL, cmsFLAGS_NOOPTIMIZE),
                        [](void* t) { if (t) cmsDeleteTransform(t); });
        for (cmsHPROFILE p : chain)
            if (p) cmsCloseProfile(p);
    }
    cmsCIELab operator()(const std::array<int, 7>& percent) const {
        double in[7];
        for (int c = 0; c < 7; ++c) in[c] = percent[c];
        cmsCIELab out;
        cmsDoTransform(transform.get(), in, &out, 1);
        return {out.L + shift.L, out.a + shift.a, out.b + shift.b};
    }
};

// The chart as a measurement file, colours from `print`.
std::string ChartFile(const TempDir& dir, const std::string& name, const Printer& print, int channels) {
    std::vector<std::string> rows;
    int id = 1;
    for (const auto& p : GridChart(channels)) {
        const cmsCIELab lab = print(p);
        std::ostringstream row;
        row << id++;
        for (int c = 0; c < channels; ++c) row << ' ' << p[c];
        row << ' ' << lab.L << ' ' << lab.a << ' ' << lab.b;
        rows.push_back(row.str());
    }
    const std::string device = channels == 4 ? "CMYK_C CMYK_M CMYK_Y CMYK_K"
                                             : "7CLR_1 7CLR_2 7CLR_3 7CLR_4 7CLR_5 7CLR_6 7CLR_7";
    return WriteText(dir, name, Cgats("SAMPLE_ID " + device + " LAB_L LAB_A LAB_B", rows));
}

// Mean colour difference between two printers' colours of the chart's patches on the corrected plane.
double MeanError(const Printer& reference, const Printer& proof, int channels) {
    double sum = 0;
    int count = 0;
    for (const auto& p : GridChart(channels)) {
        if (p[3] || p[4] || p[5] || p[6]) continue;  // off the corrected plane
        const cmsCIELab a = reference(p), b = proof(p);
        sum += DeltaE(a.L, a.a, a.b, b.L, b.a, b.b);
        ++count;
    }
    return sum / count;
}

}  // namespace

// Three calibration runs of an identity link: a TR003 printer against FOGRA39L data, and the
// seven-colourant ink model against itself printing 2 L* darker and 3 b* yellower. The printer
// comes closer to the reference; nodes off the black = 0, extra = 0 plane, and the black and extra
// outputs, never move.
TEST(Optimize4, CalibrationRunsBringThePrinterCloserToTheReference) {
    const std::string reference = FixtureProfile("FOGRA39L");
    if (reference.empty() || FixtureProfile("TR003").empty()) GTEST_SKIP() << "FOGRA39L or TR003 fixture not built";
    for (const int channels : {4, 7}) {
        SCOPED_TRACE(channels);
        TempDir dir;
        ToolHandle tool(dir.Slash().c_str());
        const std::string printer = channels == 4 ? FixtureProfile("TR003") : MultiInkProfile(InkSet::kCmykRGB);
        const std::string link = dir.File("link.mcc");
        std::filesystem::copy_file(dir.File(channels == 4 ? "cmyk2cmyk5neutral.mcc" : "cmykrgb2cmykrgb5neutral.mcc"), link);
        const Printer press(channels == 4 ? reference : printer, "", channels,
                            channels == 4 ? cmsCIELab{0, 0, 0} : cmsCIELab{-2, 0, 3});
        const std::string ref = ChartFile(dir, "press.it8", press, channels);
        CProfil before;
        ASSERT_TRUE(LoadProfile(before, link, "A2B0", "A2B0"));
        const double start = MeanError(press, Printer(printer, link, channels), channels);
        for (int run = 1; run <= 3; ++run) {
            const Printer proof(printer, link, channels);
            ASSERT_NE(proof.transform, nullptr);
            const std::string meas = ChartFile(dir, "proof_cal" + std::to_string(run) + ".it8", proof, channels);
            int out[2];
            ASSERT_EQ(analyse3(tool.h, printer.c_str(), link.c_str(), ref.c_str(), meas.c_str(), &out[0], &out[1]), 0);
            ASSERT_EQ(optimize4(tool.h, link.c_str(), &out[0], &out[1], nullptr, printer.c_str(), 1), 0);
            EXPECT_EQ(tool.Tool().m_CalRun, run);
        }
        const double error = MeanError(press, Printer(printer, link, channels), channels);
        std::printf("[ optimize4] %d channels: mean dE76 at the corrected nodes %.2f -> %.2f\n", channels, start,
                    error);
        EXPECT_LT(error, start - 0.5);
        CProfil after;
        ASSERT_TRUE(LoadProfile(after, link, "A2B0", "A2B0"));
        const size_t m = static_cast<size_t>(channels), nodes = after.m_Clut[1].size() / m;
        for (size_t node = 0; node < nodes; ++node) {
            size_t rest = node;
            bool onPlane = true;  // indices of channels 3.. (the last count fastest) all 0
            for (size_t axis = m; axis-- > 3; rest /= 5) onPlane = onPlane && rest % 5 == 0;
            for (size_t c = 0; c < m; ++c) {
                if (!onPlane || c >= 3) {
                    ASSERT_EQ(after.m_Clut[1][m * node + c], before.m_Clut[1][m * node + c]) << node;
                }
            }
        }
    }
}

// Input an export cannot use gives its result and leaves every file as it was (an absent one absent).
TEST(OptimizeExports, InputTheyCannotUseGivesTheirResultAndLeavesTheFilesAlone) {
    const std::string cmyk = MultiInkProfile(InkSet::kCmyk), ink7 = MultiInkProfile(InkSet::kCmykRGB);
    TempDir dir;
    const std::string absent = dir.File("absent.icc"), out = dir.File("out.icc");
    const std::string broken = WriteFile(dir.File("broken.mcc"), Bytes(300, 7));
    const std::string link7 = dir.File("cmykrgb2cmykrgb5neutral.mcc");
    const LutSpec a2b = MakeLut(7, 3, 2, [](const std::vector<int>&, int) { return uint16_t{0}; });
    const std::string noB2A =
        WriteFile(dir.File("nob2a.icc"), IccBuilder("7CLR", "Lab ").AddTag("A2B1", Mft2Tag(a2b)).Build());
    int o[2];
    auto link = [&](std::string path) {
        return [&o, path](void* h) { return optimize4(h, path.c_str(), &o[0], &o[1], nullptr, "", 1); };
    };
    auto merge = [&](std::string ref, std::string paper) {
        return [&out, ref, paper](void* h) { return mergeMCHintoCMYK(h, ref.c_str(), paper.c_str(), out.c_str()); };
    };
    const struct {
        const char* what;
        std::function<int(void*)> call;
        int result;
        std::string keeps;  // a file that keeps its bytes, or stays absent
    } cases[] = {
        {"optimize4, no name", link(""), -1, ""},
        {"optimize4, missing link", link(absent), 2, absent},
        {"optimize4, broken link", link(broken), 2, broken},
        {"optimize4, seven-colourant link without measurements", link(link7), 0, link7},
        {"merge, reference without B2A1", merge(noB2A, cmyk), -1, out},
        {"merge, missing reference", merge(absent, cmyk), -1, out},
        {"merge, paper not CMYK", merge(ink7, ink7), -1, out},
        {"merge, missing paper", merge(ink7, absent), -1, out},
        {"optimize2, no name", [](void* h) { return optimize2(h, "", nullptr, nullptr, 0); }, kMeasuredBadArgument, ""},
        {"optimize2, no paper profile named", [&](void* h) { return optimize2(h, out.c_str(), nullptr, nullptr, 0); },
         kMeasuredNotLoaded, out},
        {"optimize3, missing table", [&](void* h) { return optimize3(h, absent.c_str(), nullptr, nullptr, 0); },
         kMeasuredNotLoaded, absent},
        // A null name is refused as an empty one.
        {"optimize2, null name", [](void* h) { return optimize2(h, nullptr, nullptr, nullptr, 0); },
         kMeasuredBadArgument, ""},
        {"optimize3, null name", [](void* h) { return optimize3(h, nullptr, nullptr, nullptr, 0); },
         kMeasuredBadArgument, ""},
        {"optimize4, null names", [&o](void* h) { return optimize4(h, nullptr, &o[0], &o[1], nullptr, nullptr, 1); },
         -1, ""},
        {"merge, null names", [](void* h) { return mergeMCHintoCMYK(h, nullptr, nullptr, nullptr); }, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolHandle tool(dir.Slash().c_str());
        const bool existed = std::filesystem::exists(c.keeps);
        const Bytes before = existed ? ReadFile(c.keeps) : Bytes();
        EXPECT_EQ(c.call(tool.h), c.result);
        EXPECT_EQ(std::filesystem::exists(c.keeps), existed);
        EXPECT_EQ(existed ? ReadFile(c.keeps) : Bytes(), before);
    }
}
