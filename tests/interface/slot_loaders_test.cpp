// The slot loaders: which tables they load, what they report, and when they do nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "helpers/icc_builder.h"
#include "helpers/test_paths.h"
#include "eval/gamut_record.h"
#include "helpers/tool_handle.h"

using namespace vantrel::test;
using vantrel::CProfil;

namespace {

const char* const kTags[] = {"A2B0", "A2B1", "B2A0", "B2A1"};

// The tags a profile's two slots were loaded from, told by the marks in their tables.
std::string Loaded(const CProfil& p) {
    std::string tags;
    for (int slot = 0; slot < 2; ++slot) {
        const int mark = p.m_Clut[slot].empty() ? 0 : p.m_Clut[slot][0] / 1000;
        tags += (slot ? " " : "") + std::string(mark >= 1 && mark <= 4 ? kTags[mark - 1] : "none");
    }
    return tags;
}

class SlotLoaders : public ::testing::Test {
protected:
    SlotLoaders() {
        // Every table tag a loader may ask for, each marked in its CLUT.
        IccBuilder profile("CMYK", "Lab ");
        for (int t = 0; t < 4; ++t) {
            const auto mark = static_cast<uint16_t>(1000 * (t + 1));
            profile.AddTag(kTags[t], Mft2Tag(MakeLut(t < 2 ? 4 : 3, t < 2 ? 3 : 4, 2,
                                                     [mark](const std::vector<int>&, int) { return mark; })));
        }
        path = WriteFile(dir.File("marked.icc"), profile.AddTag("wtpt", XyzTag(0.9642, 1.0, 0.8249)).Build());
    }

    TempDir dir;
    std::string path;
    ProgressLog log;
    ToolHandle handle;
    vantrel::CIterativtoolDlg& t = handle.Tool();
    std::vector<std::string>& reports = log.calls;
};

}  // namespace

TEST_F(SlotLoaders, DefaultLabelsAndEmptyNamesLoadNothingAndReportNothing) {
    for (int round = 0; round < 2; ++round) {
        t.LoadOutprof();
        t.LoadISDProfile();
        t.LoadRefProfile();
        t.LoadPaperProfile(true);
        t.LoadPaperProfilePerceptual();
        t.m_OutprofName = t.m_ISDName = t.m_RefName = t.m_PaperName = "";
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(t.m_Paperprof->HoldsTables());
}

// Each loader's tags under the two switches (a fresh tool per row: the switches are never cleared).
TEST_F(SlotLoaders, EachLoaderTakesTheTagsItsSwitchesChooseAndReportsItsSteps) {
    const struct {
        int abstract, intent0;
        const char *paper, *perceptual, *isd, *outprof;  // the reference always takes A2B1 B2A1
    } rows[] = {
        {0, 0, "A2B1 B2A1", "A2B0 B2A0", "A2B1 B2A1", "A2B1 B2A1"},
        {0, 1, "A2B0 B2A0", "A2B0 B2A0", "A2B0 B2A0", "A2B1 B2A1"},
        // An abstract 3CC profile or a link serves both ways from its forward table (the paper's
        // gamut is then built over a four-input slot 1).
        {1, 0, "A2B0 A2B0", "A2B0 A2B0", "A2B1 B2A1", "A2B0 A2B0"},
        {1, 1, "A2B0 A2B0", "A2B0 A2B0", "A2B0 B2A0", "A2B0 A2B0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.abstract * 10 + row.intent0);
        ProgressLog rowLog;
        ToolHandle fresh;
        vantrel::CIterativtoolDlg& tool = fresh.Tool();
        tool.m_PaperName = tool.m_RefName = tool.m_ISDName = tool.m_OutprofName = path;
        tool.m_AbstractOutprof = row.abstract;
        tool.m_UseIntent0 = row.intent0;
        tool.LoadPaperProfile(true);
        tool.LoadPaperProfilePerceptual();
        tool.LoadRefProfile();
        tool.LoadISDProfile();
        tool.LoadOutprof();
        EXPECT_EQ(Loaded(*tool.m_Paperprof), row.paper);
        EXPECT_EQ(Loaded(*tool.m_PaperprofPerceptual), row.perceptual);
        EXPECT_EQ(Loaded(*tool.m_Refprof), "A2B1 B2A1");
        EXPECT_EQ(Loaded(*tool.m_ISDprof), row.isd);
        EXPECT_EQ(Loaded(*tool.m_Outprof), row.outprof);
        EXPECT_EQ(tool.m_Paperprof->m_UseMediaWhite[0] + tool.m_Paperprof->m_UseMediaWhite[1], 2);
        EXPECT_EQ(tool.m_Gamut.valid, 1);
        // A white point that is the illuminant is Lab 100, 0, 0.
        EXPECT_NEAR(tool.m_PaperWhite.L + std::fabs(tool.m_PaperWhite.a) + std::fabs(tool.m_PaperWhite.b), 100, 1e-3);
        if (row.abstract || row.intent0) continue;
        EXPECT_EQ(rowLog.calls, (std::vector<std::string>{
                                    "load paper profile 0/4", "load paper profile 1/4", "load paper profile 2/4",
                                    "load paper profile 3/4", "Finished ... 4/4", "load copies of paper profile 0/5",
                                    "load copies of paper profile 3/5", "load copies of paper profile 4/5",
                                    "Finished ... 5/5", "load Ref 0/4", "Finished ... 1/1", "load ISD 0/4",
                                    "Finished ... 1/1", "m_Outprof 0/4", "Finished ... 1/1"}));
    }
}

// A missing file still runs every step. After a release it finds no stale descriptors to take for a
// table: the gamut then describes nothing and the reproduced colour is the requested one.
TEST_F(SlotLoaders, AMissingFileRunsEveryStepAndAfterAReleaseBuildsNoGamut) {
    t.m_PaperName = dir.File("absent.icc");
    t.LoadPaperProfile(true);
    EXPECT_EQ(reports.size(), 5u);
    EXPECT_EQ(t.m_Gamut.valid, 1);  // the loader marks the record all the same
    EXPECT_EQ(Loaded(*t.m_Paperprof), "none none");
    const std::string fogra = FixtureProfile("FOGRA39L");
    if (fogra.empty()) GTEST_SKIP() << "FOGRA39L fixture not built";
    t.m_PaperName = fogra;
    t.LoadPaperProfile(true);
    ASSERT_TRUE(t.m_GamutComputed);
    t.m_Paperprof->Release();
    EXPECT_TRUE(t.m_Paperprof->m_Lut[1].colourSpace.empty());
    t.m_PaperName = dir.File("absent.icc");
    t.LoadPaperProfile(true);
    EXPECT_FALSE(t.m_GamutComputed);
    int filled = 0;
    for (const auto& row : t.m_Gamut.chroma)
        for (uint8_t cell : row) filled += cell != 255;
    EXPECT_EQ(filled, 0);
    const vantrel::Lab same = vantrel::ReproducedLab(*t.m_Paperprof, 50, 20, 20);
    EXPECT_DOUBLE_EQ(same.L, 50);
    EXPECT_DOUBLE_EQ(same.a, 20);
    EXPECT_DOUBLE_EQ(same.b, 20);
}
