// The three conversion exports as a host calls them: scaling, absolute intent and host numbers, against lcms2.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "helpers/icc_builder.h"
#include "helpers/multi_ink_profiles.h"
#include "helpers/tool_handle.h"
#include "interface/host_number.h"

using namespace vantrel::test;

namespace {

using Export = decltype(&Cmyk2Lab_Double);

// Records of `width` whole numbers; for ink models on grid edges, where both interpolations are
// linear. Channels past the profile's count hold 77, which the export must not read.
std::vector<int> Records(int channels, int width, int top, int grid, int count) {
    std::mt19937 rng(channels * 31 + top);
    std::uniform_int_distribution<int> value(0, top), channel(0, channels - 1), node(0, grid - 1);
    std::vector<int> records;
    for (int r = 0; r < count; ++r) {
        const int free = channel(rng);
        for (int c = 0; c < width; ++c) {
            int v = value(rng);
            if (grid > 0 && c != free) {
                const int k = node(rng);
                v = 100 * k % (grid - 1) == 0 ? 100 * k / (grid - 1) : 0;
            }
            records.push_back(c >= channels ? 77 : v);
        }
    }
    return records;
}

}  // namespace

TEST(ConversionExports, RealAndInkModelProfilesAgreeWithLcmsInAbsoluteIntent) {
    const struct {
        const char* what;
        Export convert;
        std::string profile;
        int channels, width, top, grid;
        bool sixteenBitAb;  // the ink models: lcms2 reads their a*, b* as v / 256 - 128
        double mean, max;
    } cases[] = {
        // A real press profile whose media white is not the illuminant: absolute intent shows.
        {"FOGRA39L", Cmyk2Lab_Double, FixtureProfile("FOGRA39L"), 4, 4, 100, 0, false, 0.3, 1.0},
        {"sRGB", RGB2Lab_Double, SystemIccDir() + "sRGB.icc", 3, 3, 255, 0, false, 0.2, 0.5},
        {"5CLR", Cmykrgb2Lab_Double, MultiInkProfile(InkSet::kCmykO), 5, 7, 100, 7, true, 0.05, 0.05},
        {"7CLR", Cmykrgb2Lab_Double, MultiInkProfile(InkSet::kCmykRGB), 7, 7, 100, 5, true, 0.05, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.profile.empty() || !std::filesystem::exists(c.profile)) continue;  // a fixture not built
        const cmsUInt32Number format =
            c.channels == 4 ? TYPE_CMYK_DBL
            : c.channels == 3 ? TYPE_RGB_DBL
                              : COLORSPACE_SH(PT_MCH5 + c.channels - 5) | CHANNELS_SH(c.channels) | FLOAT_SH(1);
        // Absolute: relative XYZ adapted to the media white by Bradford (not lcms2's own absolute intent).
        cmsHPROFILE device = cmsOpenProfileFromFile(c.profile.c_str(), "r"), xyzProfile = cmsCreateXYZProfile();
        cmsHTRANSFORM oracle = cmsCreateTransform(device, format, xyzProfile, TYPE_XYZ_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                  cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        ASSERT_NE(oracle, nullptr);
        const auto* wtpt = static_cast<const cmsCIEXYZ*>(cmsReadTag(device, cmsSigMediaWhitePointTag));
        const cmsCIEXYZ media = wtpt ? *wtpt : *cmsD50_XYZ(), d50 = *cmsD50_XYZ();
        const std::vector<int> in = Records(c.channels, c.width, c.top, c.grid, 200);
        const size_t count = in.size() / static_cast<size_t>(c.width);
        std::vector<int> got(3 * count), xyz(3 * count);
        ToolHandle tool;
        ASSERT_EQ(c.convert(tool.h, c.profile.c_str(), static_cast<int>(count), in.data(), 0, got.data(), 0, xyz.data()),
                  0);
        double mean = 0, max = 0, maxXyz = 0;
        for (size_t i = 0; i < count; ++i) {
            double device[7];
            for (int k = 0; k < c.channels; ++k) device[k] = in[c.width * i + k] / (c.channels == 3 ? 255.0 : 1.0);
            cmsCIEXYZ relative;
            cmsDoTransform(oracle, device, &relative, 1);
            cmsCIEXYZ absolute;
            cmsAdaptToIlluminant(&absolute, &d50, &media, &relative);
            cmsCIELab want;
            cmsXYZ2Lab(&d50, &want, &absolute);
            if (c.sixteenBitAb) {
                want.a = AsReadFromSixteenBits(want.a);
                want.b = AsReadFromSixteenBits(want.b);
            }
            // The library keeps a* and b* inside -128..127 after adaptation.
            want.a = std::clamp(want.a, -128.0, 127.0);
            want.b = std::clamp(want.b, -128.0, 127.0);
            const double e = std::hypot(got[3 * i] / 1000.0 - want.L, got[3 * i + 1] / 1000.0 - want.a,
                                        got[3 * i + 2] / 1000.0 - want.b);
            mean += e / static_cast<double>(count);
            max = std::max(max, e);
            // XYZ (x 100) is the export's own Lab against the header illuminant, D50 here.
            const cmsCIELab own{got[3 * i] / 1000.0, got[3 * i + 1] / 1000.0, got[3 * i + 2] / 1000.0};
            cmsCIEXYZ wantXyz;
            cmsLab2XYZ(&d50, &wantXyz, &own);
            for (int k = 0; k < 3; ++k)
                maxXyz = std::max(maxXyz, std::fabs(xyz[3 * i + k] / 1000.0 - 100 * (&wantXyz.X)[k]));
        }
        EXPECT_LT(mean, c.mean);
        EXPECT_LT(max, c.max);
        EXPECT_LT(maxXyz, 0.02);
        cmsDeleteTransform(oracle);
        cmsCloseProfile(xyzProfile);
        cmsCloseProfile(device);
    }
}

// XYZ is against the header illuminant of the loaded profile (D65 here, its white too), else D50.
TEST(ConversionExports, XyzIsAgainstTheHeaderIlluminantElseD50) {
    TempDir dir;
    ToolHandle tool;
    const auto white = [](const std::vector<int>&, int out) -> uint16_t { return out == 0 ? 65535 : 32896; };
    const std::string path = WriteFile(dir.File("d65.icc"), IccBuilder("CMYK", "Lab ")
                                                                .Illuminant(0.9505, 1.0, 1.089)
                                                                .AddTag("A2B1", Mft2Tag(MakeLut(4, 3, 2, white)))
                                                                .AddTag("wtpt", XyzTag(0.9505, 1.0, 1.089))
                                                                .Build());
    int cmyk[4] = {}, lab[3] = {}, xyz[3] = {};
    ASSERT_EQ(Cmyk2Lab_Double(tool.h, path.c_str(), 1, cmyk, 0, lab, 0, xyz), 0);
    EXPECT_NEAR(lab[0], 100000, 400);
    EXPECT_NEAR(xyz[0], 95050, 1000);
    EXPECT_NEAR(xyz[2], 108900, 1000);
    const vantrel::XYZ d50 = tool.Tool().LabToXYZ(100, 0, 0);
    EXPECT_EQ(vantrel::ToHostInt(d50.X), 96420);
    EXPECT_EQ(vantrel::ToHostInt(d50.Y), 100000);
    EXPECT_EQ(vantrel::ToHostInt(d50.Z), 82490);
}

TEST(ConversionExports, BadProfilesAndCountsReturnTheirResultsWithoutHarm) {
    TempDir dir;
    ToolHandle tool;
    int in[7 * 4] = {10, 20, 30, 40, 50, 60, 70};
    int lab[3 * 4] = {}, xyz[3 * 4] = {};
    // Missing file, a directory, a truncated profile, a table of 15 inputs: the export still answers 0.
    IccBuilder good("CMYK", "Lab ");
    good.AddTag("A2B1", Mft2Tag(MakeLut(4, 3, 2, [](const std::vector<int>&, int) -> uint16_t { return 1000; })));
    const Bytes bytes = good.Build();
    WriteFile(dir.File("truncated.icc"), Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2));
    Bytes fifteen = bytes;
    fifteen[TagOffset(fifteen, 0) + 8] = 15;
    WriteFile(dir.File("fifteen.icc"), fifteen);
    for (const std::string& profile :
         {dir.File("missing.icc"), dir.Path(), dir.File("truncated.icc"), dir.File("fifteen.icc")}) {
        for (auto convert : {Cmyk2Lab_Double, Cmykrgb2Lab_Double, RGB2Lab_Double})
            EXPECT_EQ(convert(tool.h, profile.c_str(), 4, in, 0, lab, 0, xyz), 0) << profile;
    }
    // A negative count converts nothing; null arrays with records to convert are refused.
    int untouched[3] = {7, 7, 7};
    EXPECT_EQ(Cmyk2Lab_Double(tool.h, dir.File("missing.icc").c_str(), -5, in, 0, untouched, 0, untouched), 0);
    EXPECT_EQ(untouched[0], 7);
    EXPECT_EQ(Cmyk2Lab_Double(tool.h, dir.File("missing.icc").c_str(), 1, nullptr, 0, lab, 0, xyz), -1);
    // Seven channels through a CMYK profile.
    const std::string fogra = FixtureProfile("FOGRA39L");
    EXPECT_EQ(fogra.empty() ? 0 : Cmykrgb2Lab_Double(tool.h, fogra.c_str(), 4, in, 0, lab, 0, xyz), 0);
    // The reference slot holds no tables after any of these.
    EXPECT_FALSE(tool.Tool().m_Refprof->HoldsTables());
}
