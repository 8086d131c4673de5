// The inverse search (the direction-1 tables of real profiles against lcms2: real_profiles_test.cpp).
#include <gtest/gtest.h>

#include "eval/inverse.h"
#include "eval_helpers.h"

namespace vantrel {
namespace {

using namespace test;

TEST(InverseSearch, KeepsOnlyStrictImprovementsAndStaysInRange) {
    // L* = 60 - 24 c, a* = 40 m; yellow changes nothing, so no step of it is ever an improvement.
    TempDir dir;
    CProfil p;
    auto lab = [](const std::vector<double>& f) { return Lab{60 - 24 * f[0], 40 * f[1], 0}; };
    WriteAndLoad(p, dir, "CMYK", {{"A2B1", Mft2Tag(DeviceToLabLut(4, 2, lab))}});
    const double start[4] = {0, 0, 100, 0};
    const double wanted[4] = {127.5, 63.75, 100, 0};
    const Lab target = CmykLab(p, wanted);
    double result[4], delta = -1;
    EXPECT_EQ(InverseSearch(p, target.L, target.a, target.b, start, result, delta), result);
    EXPECT_LT(delta, 0.1);
    EXPECT_NEAR(result[0], 127.5, 0.3);
    EXPECT_NEAR(result[1], 63.75, 0.3);
    EXPECT_EQ(result[2], 100.0);
    EXPECT_EQ(result[3], 0.0);
    // A target far outside pushes the free channels to their limits, never past them; black stays.
    const double grey[4] = {128, 128, 128, 20};
    InverseSearch(p, 20, 120, -120, grey, result, delta);
    for (int c = 0; c < 2; ++c) {
        EXPECT_GE(result[c], 250.0);
        EXPECT_LE(result[c], 255.0);
    }
    EXPECT_EQ(result[2], 128.0);
    EXPECT_EQ(result[3], 20.0);
    EXPECT_NEAR(delta, Difference(CmykLab(p, result), Lab{20, 120, -120}), 1e-9);
}

}  // namespace
}  // namespace vantrel
