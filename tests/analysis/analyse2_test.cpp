// analyse2 through the C interface, with the embedded neutral ISD profile that dllInit writes.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/cgats_files.h"
#include "helpers/icc_builder.h"
#include "helpers/tool_handle.h"
#include "it8/measured_it8.h"

namespace fs = std::filesystem;
using namespace vantrel;
using namespace vantrel::test;

namespace {

// A tool whose directory holds the embedded neutral profile.
struct Host {
    TempDir dir;
    ToolHandle tool{dir.Slash().c_str()};
    int out1 = 0, out2 = 0;
    CIterativtoolDlg& Tool() { return tool.Tool(); }
    std::string Neutral() const { return dir.File("neutral.3cc"); }
    int Run(const std::string& isd, const std::string& out, const std::string& meas) {
        return analyse2(tool.h, isd.c_str(), out.c_str(), meas.c_str(), &out1, &out2);
    }
};

// The neutral identity's precision: Lab to XYZ and back through the single-precision cube-root table.
constexpr double kTablePrecision = 0.05;

}  // namespace

TEST(Analyse2, NeutralIsdRewritesTheMeasurementWithWholePercent) {
    const std::string small = Cgats("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B",
                                    {"1 0 0 0 0.4 95,5 -0,5 2", "2 39.5 39.49 0.5 0.49 60.25 -20.5 -30.75",
                                     "3 100 99.5 12.34 100 10 5 -5", "4 0 0 0 0 93.5 0.5 -1"});
    const std::string xyzOnly = Cgats("SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z",
                                      {"1 0 0 0 0 84.48 87.62 74.57", "2 100 0 0 0 15.04 22.91 52.9",
                                       "3 0 100 0 0 33.03 16.79 15.01"});
    const std::string data = SystemIccDir() + "TR003.ti3";
    for (const std::string& text : {small, xyzOnly, fs::exists(data) ? ReadText(data) : std::string()}) {
        if (text.empty()) continue;
        Host host;
        const std::string meas = WriteText(host.dir, "run1.it8", text), out = host.dir.File("result.it8");
        ASSERT_EQ(host.Run(host.Neutral(), out, meas), 0);
        EXPECT_EQ(host.out1, 255000);
        EXPECT_EQ(host.out2, 300000);
        const std::string written = meas + "isd.it8";
        EXPECT_EQ(host.Tool().m_MeasIT8Name, written);  // the tool now works on the written file
        EXPECT_EQ(ReadText(out), ReadText(written));

        Measured_IT8 source, result;
        ASSERT_EQ(source.ReadIt8(meas), 0);
        ASSERT_EQ(result.ReadIt8(written), 0);
        ASSERT_EQ(result.PatchCount(), source.PatchCount());
        // XYZ is relative to the header illuminant of the only loaded profile, the ISD profile.
        const Bytes profile = ReadFile(host.Neutral());
        cmsCIEXYZ white;
        for (int k = 0; k < 3; ++k) (&white.X)[k] = static_cast<int32_t>(GetU32(profile, 68 + 4 * k)) / 65536.0;
        for (int i = 0; i < source.PatchCount(); ++i) {
            // Whole percent: 39.5 and 0.5 round up, 39.49 and 0.49 down.
            for (int c = 0; c < 4; ++c) EXPECT_EQ(result.GetCmyk(i, c), std::trunc(source.GetCmyk(i, c) + 0.5)) << i;
            cmsCIELab want{source.GetLab(i, 0), source.GetLab(i, 1), source.GetLab(i, 2)};
            if (text == xyzOnly) {  // no Lab columns: from XYZ against D50, as lcms2 has it
                const cmsCIEXYZ xyz{source.GetXyz(i, 0) / 100, source.GetXyz(i, 1) / 100, source.GetXyz(i, 2) / 100};
                cmsXYZ2Lab(cmsD50_XYZ(), &want, &xyz);
            }
            const cmsCIELab got{result.GetLab(i, 0), result.GetLab(i, 1), result.GetLab(i, 2)};
            cmsCIEXYZ xyz;
            cmsLab2XYZ(&white, &xyz, &got);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR((&got.L)[c], (&want.L)[c], kTablePrecision) << i;
                // Lab and XYZ are both written to four decimals (a margin for the small file's colours).
                if (text == small) {
                    EXPECT_NEAR(result.GetXyz(i, c), (&xyz.X)[c] * 100, 3 * 0.00005 + 1e-9) << i;
                }
            }
        }
        if (text != small) continue;
        // Paper: patches 1 (K 0.4 rounds to 0) and 4.
        EXPECT_NEAR(host.Tool().m_MeasWhite.L, (95.5 + 93.5) / 2, kTablePrecision);
        EXPECT_NEAR(host.Tool().m_MeasWhite.b, 0.5, kTablePrecision);
    }
}

// Without a usable ISD profile or measurement the measurement is copied byte for byte (CR line ends, a
// decimal comma); a profile without its B2A table after one that had it leaves no earlier table in use.
TEST(Analyse2, WithoutAUsableIsdProfileOrMeasurementTheFileIsCopiedAsItIs) {
    const std::string text = Cgats("ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B",
                                   {"1 0 0 0 0 95,5 0 0", "2 39.5 0 0 0 50 0 0"}, "\r"),
                      broken = "CGATS.17\nNUMBER_OF_SETS 2000000000\nBEGIN_DATA\n";
    const struct {
        const char* isd;
        bool malformed;
    } cases[] = {{"", false},         {"-no ISD selected-", false}, {"absent.3cc", false}, {"m.it8", false},
                 {".", false},        {"nob2a.icc", false},         {"neutral.3cc", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.isd);
        Host host;
        const std::string isd = *c.isd == '\0' || *c.isd == '-' ? c.isd : host.dir.File(c.isd);
        const std::string out = host.dir.File("copy.it8"), content = c.malformed ? broken : text;
        if (std::string(c.isd) == "nob2a.icc") {
            // Lab to Lab, halving L* (a 16-bit Lab table holds L* 100 at 65535, a* and b* 0 at 32896).
            const LutSpec half = MakeLut(3, 3, 3, [](const std::vector<int>& node, int o) {
                return static_cast<uint16_t>(o == 0 ? node[0] * 65535 / 4 : 32896);
            });
            IccBuilder profile("Lab ", "Lab ", "abst");
            profile.AddTag("A2B1", Mft2Tag(half)).AddTag("wtpt", XyzTag(0.9642, 1.0, 0.8249));
            WriteFile(isd, profile.Build());
            const std::string halving = WriteFile(host.dir.File("half.icc"), profile.AddTag("B2A1", Mft2Tag(half)).Build());
            const std::string first95 = Cgats("ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B", {"1 0 0 0 0 95 0 0"});
            ASSERT_EQ(host.Run(halving, out, WriteText(host.dir, "first.it8", first95)), 0);
            Measured_IT8 first;
            ASSERT_EQ(first.ReadIt8(out), 0);
            EXPECT_NEAR(first.GetLab(0, 0), 47.5, 0.5);  // the first profile did apply
        }
        const std::string meas = WriteText(host.dir, "m.it8", content);
        ASSERT_EQ(host.Run(isd, out, meas), 0);
        EXPECT_EQ(ReadText(out), content);
        EXPECT_FALSE(fs::exists(meas + "isd.it8"));
        EXPECT_EQ(host.Tool().m_MeasIT8Name, meas);
        EXPECT_EQ(host.Tool().m_MeasIT8->PatchCount(), c.malformed ? 0 : 2);
        EXPECT_EQ(host.out1, 255000);
    }
    // No measurement file: nothing to write and nothing to copy; null names are empty names.
    Host host;
    const std::string out = host.dir.File("out.it8");
    ASSERT_EQ(host.Run(host.Neutral(), out, host.dir.File("absent.it8")), 0);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(analyse2(host.tool.h, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}
