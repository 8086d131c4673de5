// Forward evaluation: the decoding, kernel choice and media-white cases on small tables of known
// values (real profiles against lcms2: real_profiles_test.cpp).
#include "eval/forward.h"

#include <gtest/gtest.h>

#include "eval/inverse.h"
#include "eval_helpers.h"

namespace vantrel {
namespace {

using namespace test;

// Direction 1: out0 = 255 f1 f2, which at fractions (x, 0.5, 0.5) (the PCS white of the paper white)
// is 63.75 by the multilinear kernel, 127.5 by the simplex one. Direction 0: L* = 20 + 30 (first + last
// colourant), which only an evaluation of every channel sees; equal fractions on every channel blend
// the cell's first corner and the one with every channel raised.
TEST(ForwardEvaluation, ColourantCountAndColourSpaceChooseTheEvaluation) {
    auto table = [](const std::vector<double>& f, int out) { return out == 0 ? 255.0 * f[1] * f[2] : 10.0 * out; };
    auto ends = [](const std::vector<double>& f) { return Lab{20 + 30 * (f[0] + f.back()), 0, 0}; };
    // Seven colourants get the multilinear kernel whichever of their two names the file uses.
    const struct {
        const char* space;
        int channels;
        double first;
    } cases[] = {{"CMYK", 4, 127.5}, {"6CLR", 6, 63.75}, {"MCH6", 6, 63.75}, {"7CLR", 7, 63.75}, {"MCH7", 7, 63.75}};
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        CProfil p;
        WriteAndLoad(p, dir, c.space,
                     {{"A2B1", Mft2Tag(DeviceToLabLut(c.channels, 2, ends))},
                      {"B2A1", Mft2Tag(DeviceLut(3, c.channels, 2, table))}},
                     true);
        ASSERT_EQ(p.m_Lut[1].outputChannels, c.channels);
        double v[20] = {40.0, 127.5, 127.5};
        v[c.channels] = -1;  // past the outputs: left alone
        EXPECT_EQ(EvaluateDirection1(p, v), 1);
        EXPECT_NEAR(v[0], c.first, 1e-9);
        EXPECT_NEAR(v[1], 10.0, 1e-9);
        EXPECT_EQ(v[c.channels], -1);
        EXPECT_EQ(p.m_PaperWhite[1][0], static_cast<int>(c.first + 0.5));
        for (int k = 1; k < c.channels; ++k) EXPECT_EQ(p.m_PaperWhite[1][k], 10 * k);

        double device[20] = {}, grey[20] = {};
        device[c.channels - 1] = 255;
        DeviceToLab(p, device, c.channels);
        EXPECT_NEAR(device[0], 50 * 2.55, 0.01);
        std::fill(grey, grey + c.channels, 102.0);
        DeviceToLab(p, grey, c.channels);
        EXPECT_NEAR(grey[0], (20 + 60 * 0.4) * 2.55, 0.01);
        // The table inverse gives the profile's colourants and clears the entries past them.
        double lab[20] = {50 * 2.55, 0, 0};
        std::fill(lab + 3, lab + 20, 9.0);
        LabToMulti(p, lab);
        EXPECT_NEAR(lab[1], 10.0, 1e-9);
        for (int k = c.channels; k < 20; ++k) EXPECT_EQ(lab[k], 0.0) << k;
    }
}

TEST(ForwardEvaluation, LabThroughTableInEitherSlot) {
    // A Lab-to-Lab table that scales every colour by 0.9 and adds (2, -3, 4).
    auto shift = [](const std::vector<double>& f) {
        return Lab{0.9 * f[0] * 100.0 + 2.0, 0.9 * (f[1] * 255.0 - 127.5) - 3.0, 0.9 * (f[2] * 255.0 - 127.5) + 4.0};
    };
    TempDir dir;
    CProfil p;
    const Bytes table = Mft2Tag(DeviceToLabLut(3, 2, shift));
    WriteAndLoad(p, dir, "Lab ", {{"A2B1", table}, {"B2A1", table}});
    for (int slot = 0; slot < 2; ++slot)
        for (const Lab& in : {Lab{50, 20, -30}, Lab{50, 0, 0}}) {
            double v[3] = {in.L * 2.55, in.a, in.b};
            EXPECT_EQ(LabThroughTable(p, v, slot), 1);
            const Lab want{0.9 * in.L + 2, 0.9 * in.a - 3, 0.9 * in.b + 4};
            EXPECT_LT(Difference(Lab{v[0] / 2.55, v[1], v[2]}, want), 0.01) << slot;
        }
}

// Node 0 (no ink) of an XYZ table holds the D50 white of the relative table, the media white is
// darker and yellower; the last node holds 1.5 x the white, lighter than L* 100 even when absolute.
TEST(ForwardEvaluation, PaperOfAnXyzTableGivesTheMediaWhiteLightnessIsCappedAndInputsAreHeld) {
    const double d50[3] = {0.9642, 1.0, 0.8249};
    TempDir dir;
    IccBuilder builder("CMYK", "XYZ ");
    builder.AddTag("A2B1", Mft2Tag(MakeLut(4, 3, 2, [&](const std::vector<int>& n, int out) {
                       const int sum = n[0] + n[1] + n[2] + n[3];
                       const double scale = sum == 0 ? 1.0 : sum == 4 ? 1.5 : 0.2;
                       return uint16_t(std::lround(d50[out] * scale * 32768.0));
                   })));
    builder.AddTag("wtpt", XyzTag(0.86, 0.90, 0.66));
    CProfil p;
    LoadProfile(p, WriteFile(dir.File("xyz.icc"), builder.Build()), "A2B1", "B2A1", true);
    const double paper[4] = {0, 0, 0, 0};
    const Lab lab = CmykLab(p, paper);
    const cmsCIEXYZ media{0.86, 0.90, 0.66};
    cmsCIELab expected;
    cmsXYZ2Lab(cmsD50_XYZ(), &expected, &media);
    EXPECT_LT(Difference(lab, Lab{expected.L, expected.a, expected.b}), 0.05);
    double full[4] = {255, 255, 255, 255};
    CmykToLab(p, full);
    EXPECT_EQ(full[0], 255.0);
    // Inputs beyond 0..255, and NaN, are held to the range instead of indexing past the curves.
    double wild[4] = {-40.0, 300.0, std::nan(""), 1e9}, held[4] = {0.0, 255.0, 0.0, 255.0};
    CmykToLab(p, wild);
    CmykToLab(p, held);
    EXPECT_EQ(std::vector<double>(wild, wild + 3), std::vector<double>(held, held + 3));
}

}  // namespace
}  // namespace vantrel
