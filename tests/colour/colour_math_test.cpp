// The colour math against lcms2.
#include "colour/colour_math.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include "helpers/icc_builder.h"
#include "helpers/test_paths.h"
#include "icc/profil.h"

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A profile whose illuminant is D50 and whose media white is a paper white.
class ColourMath : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path =
            WriteFile(dir_.File("w.icc"), IccBuilder().AddTag("wtpt", XyzTag(0.882, 0.915, 0.751)).Build());
        p_.ReadTagTable(0, path);
        p_.ReadTagTable(1, path);
    }
    TempDir dir_;
    CProfil p_;
};

void ExpectNear(const XYZ& ours, const cmsCIEXYZ& expected, double tolerance) {
    EXPECT_NEAR(ours.X, expected.X, tolerance);
    EXPECT_NEAR(ours.Y, expected.Y, tolerance);
    EXPECT_NEAR(ours.Z, expected.Z, tolerance);
}

TEST_F(ColourMath, LabAndXyzAgreeWithLcms) {
    const cmsCIEXYZ white{p_.m_Illuminant[0][0], p_.m_Illuminant[0][1], p_.m_Illuminant[0][2]};
    for (double L : {0.0, 3.0, 8.0, 25.0, 50.0, 75.0, 100.0})
        for (double a : {-100.0, -20.0, 0.0, 37.0, 90.0})
            for (double b : {-90.0, -5.0, 0.0, 60.0}) {
                const cmsCIELab lab{L, a, b};
                cmsCIEXYZ expected;
                cmsLab2XYZ(&white, &expected, &lab);
                ExpectNear(p_.LabToXYZ(L, a, b), expected, 1e-12);
                cmsCIELab back;
                cmsXYZ2Lab(&white, &back, &expected);
                const Lab ours = p_.XYZToLab(expected.X, expected.Y, expected.Z);
                // The forward companding takes its cube root from a table (within 1e-4); the grid
                // crosses the knee and, with a* 90 or b* -90 at L* 100, the power function above 1.
                // Below the knee (L* 8) the straight line is exact, ending in 16/116.
                EXPECT_NEAR(ours.L, back.L, L < 8 ? 1e-4 : 116 * 1e-4);
                EXPECT_NEAR(ours.a, back.a, 1000 * 1e-4);
                EXPECT_NEAR(ours.b, back.b, 400 * 1e-4);
            }
    // A profile that has read nothing has no illuminant: Lab 0.
    EXPECT_EQ(CProfil().XYZToLab(0.5, 0.5, 0.5).L, 0);
}

TEST_F(ColourMath, BradfordAgreesWithLcmsAndAbsoluteLabIsClamped) {
    const cmsCIEXYZ media{p_.m_MediaWhite[1][0], p_.m_MediaWhite[1][1], p_.m_MediaWhite[1][2]};
    for (const cmsCIEXYZ& value : {cmsCIEXYZ{0.2, 0.3, 0.1}, cmsCIEXYZ{0.9, 0.95, 0.8}, cmsCIEXYZ{0.05, 0.02, 0.4}}) {
        cmsCIEXYZ expected;
        cmsAdaptToIlluminant(&expected, cmsD50_XYZ(), &media, &value);
        const XYZ ours = p_.AdaptToAbsolute(value.X, value.Y, value.Z, 1);
        ExpectNear(ours, expected, 2e-4);  // the inverse cone matrix is kept to four decimals
        ExpectNear(p_.AdaptToRelative(ours.X, ours.Y, ours.Z, 1), value, 2e-4);
    }
    // The white of an absolute conversion is the paper itself.
    const Lab paper = p_.LabToAbsolute(100, 0, 0, 0);
    cmsCIELab expected;
    cmsXYZ2Lab(cmsD50_XYZ(), &expected, &media);
    const cmsCIELab ours{paper.L, paper.a, paper.b};
    EXPECT_LT(cmsDeltaE(&ours, &expected), 0.02);
    EXPECT_EQ(p_.LabToRelative(100, 0, 0, 0).L, 100.0);  // adapts above 100
    EXPECT_EQ(p_.LabToRelative(50, -200, 0, 0).a, -128.0);
    EXPECT_EQ(p_.LabToAbsolute(50, 0, 300, 1).b, 127.0);
}

TEST_F(ColourMath, LChAndDifferenceAgreeWithLcms) {
    for (double a : {-60.0, -3.0, 0.0, 4.0, 70.0})
        for (double b : {-50.0, 0.0, 8.0, 100.0}) {
            cmsCIELab lab{50, a, b};
            cmsCIELCh lch;
            cmsLab2LCh(&lch, &lab);
            const LCh ours = LabToLCh(50, a, b);
            EXPECT_NEAR(ours.C, lch.C, 1e-9);
            if (ours.C > 0) {
                EXPECT_NEAR(ours.h, lch.h, 1e-6) << a << " " << b;
            }
            const Lab back = LChToLab(ours.L, ours.C, ours.h);
            EXPECT_NEAR(back.a, a, 1e-6);
            EXPECT_NEAR(back.b, b, 1e-6);
        }
    const LCh clamped = LabToLCh(300, -200, 0);
    EXPECT_EQ(clamped.L, 255);
    EXPECT_EQ(clamped.C, 128);
    EXPECT_EQ(clamped.h, 180);
    EXPECT_EQ(LChToLab(50, 300, 0).a, 127);
    const cmsCIELab p1{50, 10, -20}, p2{61, -4, 7};
    EXPECT_DOUBLE_EQ(DeltaE(50, 10, -20, 61, -4, 7), cmsDeltaE(&p1, &p2));
}

}  // namespace
