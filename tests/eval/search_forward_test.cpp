// The searches' cached, sparse forward evaluation against the library's own (DeviceToLab): the same
// bits on lattice walks (the last channels moving, the others kept), random vectors, nodes, zeros,
// values outside 0..255 and NaN, on the ink profiles and on an 8-bit table with bent curves and more
// outputs than the decoding reads.
#include "eval/search_forward.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "colour/colour_math.h"
#include "eval_helpers.h"
#include "helpers/multi_ink_profiles.h"

namespace vantrel {
namespace {

using namespace test;

// The number of device vectors, in the order a search might ask for them, whose colour differs in
// any bit from DeviceToLab's.
int Mismatches(CProfil& p, int channels, int grid) {
    std::vector<std::vector<double>> vectors;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> any(-20.0, 280.0);
    std::uniform_int_distribution<int> coin(0, 2);
    for (int outer = 0; outer < 12; ++outer) {
        std::vector<double> v(7, 0.0);
        for (int c = 0; c < 5; ++c) v[size_t(c)] = coin(rng) == 0 ? any(rng) : 0.0;
        for (double x = 0; x <= 255; x += 7.5) {
            v[6] = x;
            v[5] = outer % 2 ? x / 2 : v[5];
            vectors.push_back(v);
        }
    }
    for (int k = 0; k < 400; ++k) {
        std::vector<double> v(7, 0.0);
        for (double& x : v) x = coin(rng) == 0 ? 0.0 : any(rng);
        vectors.push_back(v);
    }
    for (int node = 0; node < grid; ++node) vectors.push_back(std::vector<double>(7, 255.0 * node / (grid - 1)));
    vectors.push_back({std::numeric_limits<double>::quiet_NaN(), 10, 0, 0, 0, 0, 0});

    SearchForward forward(p, channels);
    int bad = 0;
    for (const std::vector<double>& v : vectors) {
        const Lab fast = forward(v.data());
        double plain[CProfil::kEvalSize] = {};
        std::copy(v.begin(), v.end(), plain);
        DeviceToLab(p, plain, channels);
        const double expected[3] = {plain[0] / kLightnessScale, plain[1], plain[2]}, got[3] = {fast.L, fast.a, fast.b};
        bad += std::memcmp(expected, got, sizeof got) != 0;
    }
    return bad;
}

TEST(SearchForward, GivesTheLibrarysColoursBitForBit) {
    for (InkSet set : {InkSet::kCmykO, InkSet::kCmykOG, InkSet::kCmykRGB, InkSet::kCmyk}) {
        for (bool mediaWhite : {true, false}) {
            CProfil p;
            ASSERT_TRUE(LoadProfile(p, MultiInkProfile(set), "A2B1", "B2A1", mediaWhite));
            EXPECT_EQ(Mismatches(p, InkChannels(set), p.m_Lut[0].gridPoints), 0) << InkColourSpace(set);
        }
    }
    // Six inputs, four outputs, grid 3, 8-bit, input and output curves bent.
    auto node = [](const std::vector<int>& i, int out) {
        return static_cast<uint16_t>((i[0] * 70 + i[5] * 40 + out * 13 + i[2] * i[3] * 9) % 256);
    };
    auto bend = [](std::vector<uint16_t>& curve, double gamma) {
        for (size_t k = 0; k < curve.size(); ++k)
            curve[k] = static_cast<uint16_t>(std::lround(255 * std::pow(k / 255.0, gamma)));
    };
    LutSpec lut = MakeLut(6, 4, 3, node, 256, 256, 255);
    for (auto& curve : lut.inputCurves) bend(curve, 0.7);
    for (auto& curve : lut.outputCurves) bend(curve, 1.6);
    TempDir dir;
    CProfil p;
    WriteAndLoad(p, dir, "6CLR", {{"A2B1", Mft1Tag(lut)}}, true);
    ASSERT_EQ(p.m_Lut[0].inputChannels, 6);
    EXPECT_EQ(Mismatches(p, 6, 3), 0);
}

// The cell bound never refuses a vector that reaches the best (the vector itself lies in its cell),
// and it does refuse far cells.
TEST(SearchForward, CellBoundNeverExceedsAColourInTheCell) {
    for (InkSet set : {InkSet::kCmykO, InkSet::kCmykRGB}) {
        CProfil p;
        ASSERT_TRUE(LoadProfile(p, MultiInkProfile(set), "A2B1", "B2A1", true));
        SearchForward forward(p, InkChannels(set));
        std::mt19937 rng(4);
        std::uniform_real_distribution<double> device(0.0, 255.0), L(0.0, 100.0), ab(-90.0, 90.0);
        int refused = 0;
        for (int k = 0; k < 3000; ++k) {
            std::vector<double> v(7, 0.0);
            for (int c = 0; c < 4; ++c) v[static_cast<size_t>(rng() % 7)] = device(rng);
            const double target[3] = {L(rng), ab(rng), ab(rng)};
            const Lab lab = forward(v.data());
            const double delta = DeltaE(lab.L, lab.a, lab.b, target[0], target[1], target[2]);
            EXPECT_FALSE(forward.OutOfReach(v.data(), target, delta)) << k;
            refused += forward.OutOfReach(v.data(), target, delta / 2);
        }
        EXPECT_GT(refused, 500) << InkColourSpace(set);
    }
}

}  // namespace
}  // namespace vantrel
