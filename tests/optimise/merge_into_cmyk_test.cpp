// Folding a multi-colourant separation into a CMYK profile, through the export.
#include <gtest/gtest.h>

#include <algorithm>

#include "colour/colour_math.h"
#include "eval/eval_helpers.h"
#include "eval/inverse.h"
#include "helpers/changed_bytes.h"
#include "helpers/multi_ink_profiles.h"
#include "helpers/tool_handle.h"
#include "optimise/merge_extra_channels.h"

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Lab to seven channels giving the same separation for every colour.
std::string ConstantSeparation(const TempDir& dir, const std::array<uint16_t, 7>& inks) {
    const LutSpec lut = MakeLut(3, 7, 2, [inks](const std::vector<int>&, int out) { return inks[out]; });
    return WriteFile(dir.File("constant.icc"), IccBuilder("7CLR", "Lab ").AddTag("B2A1", Mft2Tag(lut)).Build());
}

// Mean colour difference over a Lab lattice of `map` (scaled Lab in and out).
template <typename Map>
double LatticeMean(Map map) {
    double sum = 0;
    int count = 0;
    for (int L = 30; L <= 90; L += 15)
        for (int a = -30; a <= 30; a += 15)
            for (int b = -30; b <= 30; b += 15, ++count) {
                double v[CProfil::kEvalSize] = {L * kLightnessScale, double(a), double(b)};
                map(v);
                sum += DeltaE(v[0] / kLightnessScale, v[1], v[2], L, a, b);
            }
    return sum / count;
}

// Lab -> device -> Lab through a profile's two tables.
double RoundTrip(const std::string& path, const char* a2b, const char* b2a) {
    CProfil p;
    LoadProfile(p, path, a2b, b2a);
    return LatticeMean([&](double* v) {
        LabToCmyk(p, v);
        CmykToLab(p, v);
    });
}

}  // namespace

TEST(MergeExtraChannels, TheSharedPartGoesToBlackAndTheRestToTheProcessInks) {
    struct Case {
        const char* what;
        std::array<double, 7> in, out;
    } cases[] = {
        {"red alone", {0, 0, 0, 0, 255, 0, 0}, {0, 255, 255, 0}},
        {"no extras", {10, 20, 30, 40, 0, 0, 0}, {10, 20, 30, 40}},
        {"orange and green", {0, 0, 0, 0, 50, 60, 0}, {60, 50, 110, 0}},
        {"equal red, green, blue", {0, 0, 0, 10, 102, 102, 102}, {0, 0, 0, 112}},
        {"black with little room", {0, 0, 0, 240, 40, 40, 40}, {50, 50, 50, 255}},
        {"sums held at 255", {200, 0, 0, 0, 0, 100, 0}, {255, 0, 100, 0}},
    };
    for (const Case& c : cases) {
        double x[7];
        std::copy(c.in.begin(), c.in.end(), x);
        MergeExtraChannels(x);
        for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(x[k], c.out[k]) << c.what << " channel " << k;
    }
}

// A reference of red alone makes every separation node magenta plus yellow and every colour node
// what magenta plus yellow prints on the input profile (lcms2 reads both); only CLUT bytes change.
TEST(MergeIntoCmyk, AReferenceOfRedAloneBecomesMagentaAndYellow) {
    const std::string fogra = FixtureProfile("FOGRA39L");
    if (fogra.empty()) GTEST_SKIP() << "FOGRA39L fixture not built";
    TempDir dir;
    ToolHandle tool;
    const std::string out = dir.File("merged.icc");
    ASSERT_EQ(mergeMCHintoCMYK(tool.h, ConstantSeparation(dir, {0, 0, 0, 0, 65535, 0, 0}).c_str(), fogra.c_str(),
                               out.c_str()),
              0);
    EXPECT_EQ(tool.Tool().m_UseIntent0, 1);
    CProfil merged;
    merged.ReadTagTable(1, out);
    for (const char* tag : {"B2A0", "B2A1"}) {
        ASSERT_EQ(merged.LoadLut(1, tag, out), 1);
        for (size_t k = 0; k < merged.m_Clut[1].size(); ++k)
            ASSERT_NEAR(merged.m_Clut[1][k], k % 4 == 1 || k % 4 == 2 ? 65535 : 0, 1) << tag << " value " << k;
    }
    const Bytes before = ReadFile(fogra);
    std::vector<ByteRange> cluts;
    for (const char* tag : {"A2B0", "A2B1", "B2A0", "B2A1"}) cluts.push_back(TagBytes(before, tag, true));
    EXPECT_TRUE(ChangedOnlyWithin(before, ReadFile(out), cluts));
    const LcmsTransform fromOriginal = MakeLcmsTransform(fogra, TYPE_CMYK_DBL, true);
    const LcmsTransform fromResult = MakeLcmsTransform(out, TYPE_CMYK_DBL, true);
    const LcmsTransform separate = MakeLcmsTransform(out, TYPE_CMYK_DBL, false);
    ASSERT_TRUE(fromOriginal && fromResult && separate);
    const double red[4] = {0, 255, 255, 0};
    const Lab want = OracleLab(fromOriginal, red, 4);
    for (double k : {0.0, 30.0, 70.0}) {
        const double cmyk[4] = {51, 153, 25.5, k * 2.55};
        const Lab got = OracleLab(fromResult, cmyk, 4);
        EXPECT_LT(Difference(want, got), 0.6) << "K " << k << ": L* " << got.L << " for " << want.L;
        double back[4];
        OracleDevice(separate, got, back, 4);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(back[c], red[c], 0.5 * 2.55) << "channel " << c;
    }
}

// Seven colourants folded into a CMYK profile of the same process inks: the merged tables' round
// trip applies the fold twice, so it matches the fold applied twice to the input's own tables.
TEST(MergeIntoCmyk, TheMergedTablesApplyTheFoldedSeparation) {
    TempDir dir;
    ToolHandle tool;
    const std::string reference = MultiInkProfile(InkSet::kCmykRGB), cmyk = MultiInkProfile(InkSet::kCmyk);
    const std::string out = dir.File("merged.icc");
    ASSERT_EQ(mergeMCHintoCMYK(tool.h, reference.c_str(), cmyk.c_str(), out.c_str()), 0);
    CProfil ref, input;
    LoadProfile(ref, reference);
    LoadProfile(input, cmyk);
    // The colour the folded separation of `lab` (scaled) prints on the input profile.
    auto fold = [&](double* lab) {
        std::fill(lab + 3, lab + CProfil::kEvalSize, 0.0);
        LabToMulti(ref, lab);
        MergeExtraChannels(lab);
        std::fill(lab + 4, lab + CProfil::kEvalSize, 0.0);
        CmykToLab(input, lab);
    };
    const double twice = LatticeMean([&](double* v) {
        fold(v);
        fold(v);
    });
    for (const auto& [a2b, b2a] : {std::pair{"A2B1", "B2A1"}, std::pair{"A2B0", "B2A0"}}) {
        const double merged = RoundTrip(out, a2b, b2a);
        std::printf("[ merge    ] round trip %s/%s %.2f dE76; input profile %.2f, fold applied twice %.2f\n", a2b, b2a,
                    merged, RoundTrip(cmyk, "A2B1", "B2A1"), twice);
        EXPECT_NEAR(merged, twice, 1.0) << a2b;
    }
}
