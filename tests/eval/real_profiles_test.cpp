// The real profiles (helpers/profile_corpus.h) and lcms2-written ink profiles against lcms2 on the same
// tags: tables as read, forward and inverse evaluations, node round trips and the gamut record.
#include <gtest/gtest.h>

#include <random>

#include "colour/colour_math.h"
#include "eval/gamut_record.h"
#include "eval/inverse.h"
#include "eval/table_nodes.h"
#include "eval_helpers.h"
#include "helpers/multi_ink_profiles.h"
#include "helpers/profile_corpus.h"
#include "it8/measured_it8.h"

namespace vantrel {
namespace {

using namespace test;

uint16_t Stretch(uint16_t v) { return static_cast<uint16_t>(std::min(65535.0, std::floor(v * 257.0 / 256 + 0.5))); }

// Compares a slot with lcms2's decoding of the same tag, allowing for what the reader does on purpose:
// 8-bit tables keep their bytes, v2 Lab tables ending at 0xFF00 are stretched to the full range, and
// input curves shorter than 256 entries are held spread over 256 (entry j near the curve at j / 255).
void ExpectSlotMatches(const CProfil& p, int slot, OracleLut oracle) {
    ASSERT_TRUE(oracle.ok);
    const size_t m = static_cast<size_t>(p.m_Lut[slot].outputChannels);
    const int precision = p.m_Precision[slot];
    auto narrow = [](std::vector<uint16_t>& v) {
        for (uint16_t& x : v) x /= 257;
    };
    for (auto* curves : {&oracle.inputCurves, &oracle.outputCurves})
        for (auto& curve : *curves) {
            if (precision == 0) narrow(curve);
            if (precision == 1 && (curves == &oracle.outputCurves || curve.size() >= 256) && curve.back() == 0xFF00)
                std::transform(curve.begin(), curve.end(), curve.begin(), Stretch);
        }
    if (precision == 0) narrow(oracle.clut);
    if (precision == 1 && m >= 3 && oracle.clut[0] == 0xFF00 && oracle.clut[1] == 0x8000 && oracle.clut[2] == 0x8000)
        for (size_t k = 0; k < oracle.clut.size(); k += m) oracle.clut[k] = Stretch(oracle.clut[k]);
    std::vector<uint16_t> inputs, outputs;
    for (size_t c = 0; c < oracle.inputCurves.size(); ++c) {
        std::vector<uint16_t>& curve = oracle.inputCurves[c];
        if (curve.size() < 256) {
            cmsToneCurve* tone = cmsBuildTabulatedToneCurve16(nullptr, cmsUInt32Number(curve.size()), curve.data());
            curve.assign(p.m_InputCurves[slot].begin() + std::ptrdiff_t(256 * c),
                         p.m_InputCurves[slot].begin() + std::ptrdiff_t(256 * c + 256));
            for (int j = 0; j < 256; ++j)
                EXPECT_NEAR(curve[size_t(j)], cmsEvalToneCurve16(tone, cmsUInt16Number(257 * j)), 64) << c << " " << j;
            cmsFreeToneCurve(tone);
        }
        inputs.insert(inputs.end(), curve.begin(), curve.end());
    }
    for (const auto& curve : oracle.outputCurves) outputs.insert(outputs.end(), curve.begin(), curve.end());
    EXPECT_EQ(inputs, p.m_InputCurves[slot]);
    EXPECT_EQ(oracle.clut, p.m_Clut[slot]);
    EXPECT_EQ(outputs, p.m_OutputCurves[slot]);
}

TEST(RealProfiles, TablesReadAsLcmsDecodesThem) {
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (const RealProfile& r : ProfileCorpus()) {
        if (r.path.empty()) continue;
        SCOPED_TRACE(r.name);
        CProfil p;
        ASSERT_TRUE(LoadProfile(p, r.path, "A2B1", r.b2a));
        const LcmsProfile profile = OpenLcmsProfile(r.path);
        if (!r.matrixTrc) {
            EXPECT_EQ(p.m_Lut[0].pcs, cmsGetPCS(profile.get()) == cmsSigXYZData ? "XYZ" : "Lab");
            ExpectSlotMatches(p, 0, ReadWithLcms(r.path, r.A2BTag()));
            ExpectSlotMatches(p, 1, ReadWithLcms(r.path, r.B2ATag()));
            continue;
        }
        EXPECT_EQ(p.m_Lut[0].type, "MATR");
        EXPECT_EQ(p.m_Lut[0].pcs, "XYZ");
        for (int c = 0; c < 3; ++c) {
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), colorants[c]));
            EXPECT_NEAR(p.m_Lut[0].matrix[0][c], xyz->X, 1e-9);
            EXPECT_NEAR(p.m_Lut[0].matrix[1][c], xyz->Y, 1e-9);
            EXPECT_NEAR(p.m_Lut[0].matrix[2][c], xyz->Z, 1e-9);  // direction 1's inverse: by the evaluation
            auto* trc = static_cast<cmsToneCurve*>(cmsReadTag(profile.get(), trcs[c]));
            cmsToneCurve* reversed = cmsReverseToneCurve(trc);
            // Sampled curves are decimated, not interpolated: a quarter of a sample step off at most.
            // Inverses are built on a 1/16 grid and filled by a spline, steep starts the worst; they
            // start at 0 also where the curve is flat at its start (no single inverse there).
            for (size_t i = 0; i < 256; ++i) {
                EXPECT_NEAR(p.m_Trc[0].curve[c][i], 255 * cmsEvalToneCurveFloat(trc, i / 255.0f), 0.5) << i;
                if (i > 0) {
                    const double inverse = 255 * cmsEvalToneCurveFloat(reversed, i / 255.0f);
                    EXPECT_NEAR(p.m_Trc[1].curve[c][i], inverse, i < 8 ? 3.0 : 1.0) << i;
                }
            }
            cmsFreeToneCurve(reversed);
        }
    }
    for (const std::string& path : ParametricProfiles()) {
        CProfil p;
        for (int direction : {0, 1}) {
            p.ReadTagTable(direction, path);
            EXPECT_EQ(p.LoadLut(direction, direction ? "B2A1" : "A2B1", path), -1) << path;
            EXPECT_FALSE(p.SlotHolds(direction));
        }
    }
}

// The two differ only where the interpolation schemes differ: lcms2 interpolates four-input
// tables as tetrahedra in CMY blended along K, and applies output curves after the grid.
TEST(RealProfiles, ForwardAgreesWithLcmsOnTheSameTables) {
    for (const RealProfile& r : ProfileCorpus()) {
        if (r.path.empty() || !r.forward.Set()) continue;
        CProfil p;
        p.ReadTagTable(0, r.path);
        ASSERT_EQ(p.LoadLut(0, "A2B1", r.path), 1) << r.name;
        const int channels = r.matrixTrc ? 3 : 4;
        const auto oracle = MakeLcmsTransform(r.path, channels == 3 ? TYPE_RGB_DBL : TYPE_CMYK_DBL, true);
        ASSERT_TRUE(oracle) << r.name;
        // Every node of a 9-point lattice, then random colours.
        std::vector<std::vector<double>> samples;
        for (int k = 0; k < std::pow(9, channels); ++k) {
            std::vector<double> s(4, 0.0);
            for (int i = 0, rest = k; i < channels; ++i, rest /= 9) s[i] = rest % 9 * 31.875;
            samples.push_back(s);
        }
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> value(0, 255);
        for (int i = 0; i < 3000; ++i) samples.push_back({value(rng), value(rng), value(rng), value(rng)});
        DeltaStats stats;
        for (const auto& s : samples) {
            double v[4] = {s[0], s[1], s[2], s[3]};
            EXPECT_EQ(channels == 3 ? RgbToLab(p, v) : CmykToLab(p, v), 1);
            stats.Add(Difference(Lab{v[0] / 2.55, v[1], v[2]}, OracleLab(oracle, s.data(), channels)));
        }
        stats.Report(std::string(r.name) + " to Lab vs lcms2");
        EXPECT_LT(stats.Mean(), r.forward.mean) << r.name;
        EXPECT_LT(stats.max, r.forward.max) << r.name;
    }
}

std::vector<Lab> LabSamples() {
    std::vector<Lab> samples;
    for (int L = 0; L <= 100; L += 10)
        for (int a = -100; a <= 100; a += 20)
            for (int b = -100; b <= 100; b += 20) samples.push_back(Lab{double(L), double(a), double(b)});
    return samples;
}

// CMYK: output curves act per grid corner here, after the interpolation in lcms2, so the answers are
// compared by their colours, and with the grid read raw and the curves applied after it to rounding.
// (lcms2's own Lab-to-CMYK transform reshapes dark colours outside the gamut: no oracle here.)
// RGB: the inverse tone curves are 256-entry tables of linear light, coarse in the shadows (up to 3.5
// in L*): compared by colour, for the colours inside the RGB gamut, which have one answer.
TEST(RealProfiles, InverseAgreesWithLcmsOnTheSameTables) {
    for (const RealProfile& r : ProfileCorpus()) {
        if (r.path.empty() || !r.inverse.Set()) continue;
        SCOPED_TRACE(r.name);
        CProfil p;
        ASSERT_TRUE(LoadProfile(p, r.path, "A2B1", r.b2a));
        const int n = r.matrixTrc ? 3 : 4;
        const auto forward = MakeLcmsTransform(r.path, n == 3 ? TYPE_RGB_DBL : TYPE_CMYK_DBL, true);
        const auto inverse = MakeLcmsTransform(r.path, TYPE_RGB_DBL, false);
        const LcmsProfile profile = OpenLcmsProfile(r.path);
        auto* pipeline = n == 4 ? static_cast<cmsPipeline*>(cmsReadTag(profile.get(), r.B2ATag())) : nullptr;
        ASSERT_TRUE(forward && (n == 3 ? inverse != nullptr : pipeline != nullptr));
        const bool xyz = p.m_Lut[1].pcs == "XYZ";
        const bool eightBit = p.m_Precision[1] == 0;
        const int entries = p.m_Lut[1].outputEntries;
        const bool curves = n == 4 && entries >= 256 && !p.m_OutputIdentity[1];
        DeltaStats stats;
        double largestCurveAfter = 0;
        for (const Lab& lab : LabSamples()) {
            double ours[4] = {lab.L * 2.55, lab.a, lab.b, 0}, theirs[4];
            if (n == 3) {
                OracleDevice(inverse, lab, theirs, 3);
                if (*std::min_element(theirs, theirs + 3) <= 0 || *std::max_element(theirs, theirs + 3) >= 255)
                    continue;
                LabToRgb(p, ours);
            } else {
                EXPECT_EQ(LabToCmyk(p, ours), 1);
                OracleTable(pipeline, lab, xyz, eightBit, theirs);
            }
            stats.Add(Difference(OracleLab(forward, ours, n), OracleLab(forward, theirs, n)));
            if (!curves) continue;
            double raw[4] = {lab.L * 2.55, lab.a, lab.b, 0};
            p.m_OutputIdentity[1] = 1;
            LabToCmyk(p, raw);
            p.m_OutputIdentity[1] = 0;
            for (int j = 0; j < 4; ++j) {
                const double position = eightBit ? raw[j] : raw[j] * 257.0 * (entries - 1) / 65535.0;
                const int k = std::min(static_cast<int>(position), entries - 1);
                const uint16_t* curve = &p.m_OutputCurves[1][static_cast<size_t>(j * entries)];
                const double v = k < entries - 1 ? curve[k] + (curve[k + 1] - curve[k]) * (position - k) : curve[k];
                largestCurveAfter = std::max(largestCurveAfter, std::fabs((eightBit ? v : v / 257.0) - theirs[j]));
            }
        }
        stats.Report(std::string(r.name) + (n == 3 ? " LabToRgb" : " LabToCmyk") + " vs lcms2");
        EXPECT_GT(stats.count, 50);
        EXPECT_LT(stats.Mean(), r.inverse.mean);
        EXPECT_LT(stats.max, r.inverse.max);
        EXPECT_LT(largestCurveAfter, eightBit ? 0.6 : 0.05);
    }
}

// Five to seven colourants: Lab through the separation against lcms2, and the colour printed back
// through the forward table against lcms2. lcms2 interpolates by tetrahedra (and linearly across the
// channels past the third), this library multilinearly: they part inside the cells.
TEST(MultiInkTables, SeparationAndForwardTablesAgreeWithLcmsAndInverseSearchUsesEveryChannel) {
    for (InkSet set : {InkSet::kCmykO, InkSet::kCmykOG, InkSet::kCmykRGB}) {
        const std::string& path = MultiInkProfile(set);
        const std::string space = InkColourSpace(set);
        const int n = InkChannels(set);
        CProfil p;
        ASSERT_TRUE(LoadProfile(p, path)) << space;
        ASSERT_EQ(p.m_Lut[1].outputChannels, n);
        const cmsUInt32Number format = COLORSPACE_SH(PT_MCH5 + n - 5) | CHANNELS_SH(n) | BYTES_SH(0) | FLOAT_SH(1);
        const auto toDevice = MakeLcmsTransform(path, format, false);
        const auto toLab = MakeLcmsTransform(path, format, true);
        ASSERT_TRUE(toDevice && toLab);
        DeltaStats device, forward;
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> L(25, 95), ab(-60, 60);
        for (int t = 0; t < 200; ++t) {
            const cmsCIELab in{L(rng), ab(rng), ab(rng)};
            double v[20] = {in.L * 2.55, in.a, in.b}, oracle[7] = {}, percent[7] = {};
            EXPECT_EQ(LabToMulti(p, v), 1);
            cmsDoTransform(toDevice.get(), &in, oracle, 1);
            for (int c = 0; c < n; ++c) device.Add(std::fabs(v[c] - oracle[c] * 2.55));
            for (int c = n; c < 20; ++c) EXPECT_EQ(v[c], 0.0);
            for (int c = 0; c < n; ++c) percent[c] = v[c] / 2.55;
            cmsCIELab back;
            cmsDoTransform(toLab.get(), percent, &back, 1);
            EXPECT_EQ(MultiToLab(p, v), 1);
            const Lab expected{back.L, AsReadFromSixteenBits(back.a), AsReadFromSixteenBits(back.b)};
            forward.Add(Difference(Lab{v[0] / 2.55, v[1], v[2]}, expected));
        }
        device.Report(space + " LabToMulti vs lcms2 (device 0..255)");
        forward.Report(space + " MultiToLab vs lcms2");
        EXPECT_LT(device.Mean(), 0.3) << space;
        EXPECT_LT(device.max, 3.0) << space;
        EXPECT_LT(forward.Mean(), 0.8) << space;

        // A colour of the process inks alone: the search moves C, M and Y, keeps black and
        // judges every candidate with the extra channels at 0.
        double printed[20] = {40, 150, 90, 30};
        MultiToLab(p, printed);
        const Lab target{printed[0] / 2.55, printed[1], printed[2]};
        const double start[4] = {90, 100, 140, 30};
        double result[4], delta = -1;
        InverseSearch(p, target.L, target.a, target.b, start, result, delta);
        double check[20] = {result[0], result[1], result[2], result[3]};
        MultiToLab(p, check);
        EXPECT_NEAR(Difference(Lab{check[0] / 2.55, check[1], check[2]}, target), delta, 1e-9);
        EXPECT_LT(delta, 0.3) << space;
        EXPECT_EQ(result[3], 30.0);
    }
}

// Random Lab values (of positive XYZ, which an XYZ table can hold) written at random nodes of slot 0
// and read back, relative and absolute.
TEST(RealProfiles, LabWrittenToANodeReadsBackWithinTheTableQuantisation) {
    for (const RealProfile& r : ProfileCorpus()) {
        for (const bool absolute : {false, true}) {
            const double limit = absolute ? r.absoluteNodeRoundTrip : r.nodeRoundTrip;
            if (r.path.empty() || limit == 0) continue;
            CProfil p;
            LoadProfile(p, r.path, "A2B1", r.b2a, absolute);
            ASSERT_TRUE(p.SlotHolds(0)) << r.name;
            std::mt19937 rng(21);
            std::uniform_real_distribution<double> L(30, 95), ab(-30, 30);
            std::uniform_int_distribution<int> index(0, p.m_Lut[0].gridPoints - 1);
            double largest = 0;
            for (int t = 0; t < 500; ++t) {
                const Lab lab{L(rng), ab(rng), ab(rng)};
                double record[17] = {lab.L * 2.55, lab.a, lab.b, 0};
                for (int i = 0; i < p.m_Lut[0].inputChannels; ++i) record[4 + i] = index(rng);
                EXPECT_EQ(WriteNodeLab(p, record, 0), 1);
                record[0] = record[1] = record[2] = -999;
                EXPECT_EQ(ReadNodeLab(p, record, 0, false), 1);
                largest = std::max(largest, Difference(Lab{record[0] / 2.55, record[1], record[2]}, lab));
            }
            EXPECT_LT(largest, limit) << r.name << (absolute ? " absolute" : "");
        }
    }
}

TEST(GamutRecord, LookUpRoundsToTheCellAndComparesRoundedChroma) {
    GamutRecord g;
    g.valid = 1;
    g.lightnessMin = 20;
    g.lightnessMax = 240;
    for (auto& row : g.chroma) std::fill(std::begin(row), std::end(row), 255);
    // L* 50 is L* x 2.55 = 127.5: lightness bin 16. Hue 45 degrees: bin 4; neutral colours use bin 0
    // and hues just below 360 round into bin 32. Cells of 255 hold nothing.
    g.chroma[4][16] = 40;
    g.chroma[0][16] = 3;
    g.chroma[32][16] = 30;
    const struct {
        double L, C, h;
        bool inside;
    } cases[] = {{50, 39.6, 45, true}, {50, 40.4, 45, true}, {50, 40.6, 45, false}, {50, 0, 0, true},
                 {50, 20, 355, true},  {50, 10, 90, false},  {250, 0, 0, false}};  // L* 250: past the table
    for (const auto& c : cases) {
        const Lab lab = LChToLab(c.L, c.C, c.h);
        EXPECT_EQ(IsInGamut(g, lab.L, lab.a, lab.b), c.inside) << c.L << " " << c.C << " " << c.h;
    }
    EXPECT_FALSE(IsInGamut(g, std::nan(""), 0, 0));
    EXPECT_FALSE(IsInGamut(g, 50, INFINITY, 0));
    // Outside the recorded lightness whatever the chroma; a cell of 0 holds nothing.
    g.lightnessMax = 120;  // below 127.5
    EXPECT_FALSE(IsInGamut(g, 50, 0, 0));
    g.lightnessMax = 240;
    g.chroma[0][16] = 0;
    EXPECT_FALSE(IsInGamut(g, 50, 0, 0));
}

// Press profiles hold the colours they were built from (read as the library reads measurements);
// an RGB profile holds the inner colours of its lattice and most of its surface.
TEST(RealProfiles, GamutRecordHoldsTheColoursTheProfileWasBuiltFrom) {
    for (const RealProfile& r : ProfileCorpus()) {
        if (r.path.empty() || r.measurements.empty()) continue;
        SCOPED_TRACE(r.name);
        CProfil p;
        // Measurements are absolute; the lattice is compared through lcms2's relative transform.
        ASSERT_TRUE(LoadProfile(p, r.path, "A2B1", r.b2a, !r.matrixTrc));
        const GamutRecord g = BuildGamutRecord(p);
        EXPECT_EQ(g.valid, 1);
        if (r.matrixTrc) {
            const auto forward = MakeLcmsTransform(r.path, TYPE_RGB_DBL, true);
            int inside[2] = {0, 0}, total[2] = {0, 0};
            for (int k = 0; k < 216; ++k) {
                const double rgb[3] = {k / 36 * 51.0, k / 6 % 6 * 51.0, k % 6 * 51.0};
                const Lab lab = OracleLab(forward, rgb, 3);
                const bool surface = *std::min_element(rgb, rgb + 3) == 0 || *std::max_element(rgb, rgb + 3) == 255;
                inside[surface] += IsInGamut(g, lab.L, lab.a, lab.b);
                ++total[surface];
            }
            EXPECT_EQ(inside[0], total[0]);
            EXPECT_GE(inside[1], total[1] * 3 / 4);
            EXPECT_FALSE(IsInGamut(g, 50, -110, -110));
            continue;
        }
        Measured_IT8 it8;
        ASSERT_EQ(it8.ReadIt8(r.measurements), 0);
        EXPECT_NEAR(g.paperWhite[0], p.WhiteL(0), 1e-12);
        int inside = 0;
        for (int set = 0; set < it8.PatchCount(); ++set)
            inside += IsInGamut(g, it8.GetLab(set, 0), it8.GetLab(set, 1), it8.GetLab(set, 2));
        const double share = double(inside) / it8.PatchCount();
        std::printf("[ gamut    ] %-10s %4d of %4d measured colours inside (%.1f %%)\n", r.name, inside,
                    it8.PatchCount(), 100 * share);
        EXPECT_GE(share, 0.9);
        // A measured colour inside the gamut is reproduced closely; one far outside is not.
        const Lab first = ReproducedLab(p, it8.GetLab(0, 0), it8.GetLab(0, 1), it8.GetLab(0, 2));
        EXPECT_LT(Difference(first, Lab{it8.GetLab(0, 0), it8.GetLab(0, 1), it8.GetLab(0, 2)}), 2.0);
        EXPECT_GT(Difference(ReproducedLab(p, 50, 100, 90), Lab{50, 100, 90}), 10.0);
        // Far outside any press: saturated RGB-primary colours, and lighter than the paper.
        for (const Lab& lab :
             {Lab{50, 100, 90}, Lab{88, -90, 10}, Lab{30, 60, -110}, Lab{99, 0, 0}, Lab{60, -100, -60}})
            EXPECT_FALSE(IsInGamut(g, lab.L, lab.a, lab.b)) << lab.L;
    }
}

}  // namespace
}  // namespace vantrel
