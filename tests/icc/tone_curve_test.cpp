#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "icc/tone_curve.h"

using namespace vantrel;

// Gamma curves of real profiles are checked against lcms2 with the matrix/TRC profiles; here the
// cases no real profile has.
TEST(ToneCurve, GammaBelowZeroIsTakenAsAThousandth) {
    std::vector<double> curve;
    BuildGammaCurveFor(-1.0, 1, curve);  // no infinite cell index
    EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
    BuildGammaCurveFor(0.0, 0, curve);
    EXPECT_NEAR(curve[1], 255 * std::pow(1 / 255.0, 0.001), 1e-9);
}

// Curves shorter than 256 samples go through the spline, forward and inverse (the spline of long
// curves is checked against lcms2 with the inverse tone curves of the matrix/TRC profiles).
TEST(ToneCurve, ShortSampledCurves) {
    const std::vector<uint16_t> squares = {0, 4096, 16384, 36864, 65535};
    std::vector<double> curve;
    BuildSampledCurve(squares.data(), 5, curve);
    ASSERT_EQ(curve.size(), 256u);
    EXPECT_NEAR(curve[0], 0, 1e-9);
    EXPECT_NEAR(curve[255], 255, 1e-3);
    for (int i = 0; i < 255; i += 16)  // the samples follow a square law; natural ends bend a little
        EXPECT_NEAR(curve[static_cast<size_t>(i)], 255 * std::pow(16 * i / 4079.0, 2), 1.5) << i;
    EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));

    const std::vector<uint16_t> two = {0, 65535};
    BuildInverseCurve(two.data(), 2, curve);
    ASSERT_EQ(curve.size(), 256u);
    EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
    for (int j = 0; j < 256; j += 17) EXPECT_NEAR(curve[static_cast<size_t>(j)], j, 1.0);

    // A curve that saturates early: its inverse still rises to 255.
    std::vector<uint16_t> saturating(1024);
    for (int k = 0; k < 1024; ++k)
        saturating[static_cast<size_t>(k)] = static_cast<uint16_t>(std::min(65535.0, 65535 * 1.3 * k / 1023.0));
    BuildInverseCurve(saturating.data(), 1024, curve);
    EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
    EXPECT_EQ(curve[255], 255);
    EXPECT_NEAR(curve[128], 128 / 1.3, 1.0);
}
