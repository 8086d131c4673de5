// The profile reader on any bytes, loaded the way the tool object's loaders do, then what the
// library does with a loaded profile: forward evaluations (also those a host may ask of a profile
// of another colour space, or of one that failed to load), the inverse and the inverse search,
// node reads, the gamut record, and ExportClut3 on a copy of the file.
#include <cstddef>
#include <cstdint>

#include "eval/forward.h"
#include "eval/gamut_record.h"
#include "eval/inverse.h"
#include "eval/table_nodes.h"
#include "fuzz_files.h"
#include "icc/profil.h"

using namespace vantrel;

namespace {

// The tags loaded per direction, chosen by the last reserved header byte (which readers ignore):
// the proofing pair, intent 0, an abstract profile serving both ways, and the gamut table.
constexpr const char* kPlans[4][2] = {{"A2B1", "B2A1"}, {"A2B0", "B2A0"}, {"A2B0", "A2B0"}, {"A2B1", "gamt"}};

// Device values on 0..255 and Lab colours (L* unscaled) spread over the space, corners included.
constexpr double kDevice[][7] = {{0, 0, 0, 0, 0, 0, 0},
                                 {255, 255, 255, 255, 255, 255, 255},
                                 {128, 64, 200, 17, 90, 240, 3},
                                 {255, 0, 127.5, 254.9, 0.1, 30, 255}};
constexpr double kLab[][3] = {{100, 0, 0}, {0, 0, 0}, {50, 80, -90}, {75, -128, 127}, {20, 127, -128}};

void Forward(CProfil& p) {
    for (const auto& device : kDevice) {
        double v[CProfil::kEvalSize] = {};
        for (int c = 0; c < 7; ++c) v[c] = device[c];
        CmykToLab(p, v);
        for (int c = 0; c < 7; ++c) v[c] = device[c];
        RgbToLab(p, v);
        for (int c = 0; c < CProfil::kEvalSize; ++c) v[c] = c < 7 ? device[c] : 0;
        MultiToLab(p, v);
    }
}

void Inverse(CProfil& p, int channels) {
    for (const auto& lab : kLab) {
        double v[CProfil::kEvalSize] = {lab[0] * 2.55, lab[1], lab[2]};
        LabToDevice(p, v, channels);
        double fed[CProfil::kEvalSize] = {lab[0] * 2.55, 128 + lab[1], 128 + lab[2]};
        EvaluateDirection1(p, fed);
        // A Lab-to-Lab table (an abstract or ISD profile) is used that way when it takes three inputs.
        for (int slot = 0; slot < 2; ++slot) {
            if (!p.SlotHolds(slot) || p.m_Lut[slot].inputChannels != 3 || p.m_Lut[slot].outputChannels < 3) continue;
            double through[CProfil::kEvalSize] = {lab[0] * 2.55, lab[1], lab[2]};
            LabThroughTable(p, through, slot);
        }
        if (p.SlotHolds(0)) {
            const double start[4] = {128, 128, 128, 0};
            double result[4];
            double deltaE = 0;
            InverseSearch(p, lab[0], lab[1], lab[2], start, result, deltaE);
        }
    }
}

// Node reads at indices inside, on the edge of and outside the grid (they are held to it).
void Nodes(CProfil& p) {
    for (double index : {0.0, 1.0, 2.0, 1e3, -4.0}) {
        double record[17];
        for (double& f : record) f = index;
        if (p.SlotHolds(1)) {
            NodePcsValue(p, record);
            for (double& f : record) f = index;
            ReadNodeDevice(p, record, index > 1);
        }
        for (int slot = 0; slot < 2; ++slot) {
            if (!p.SlotHolds(slot)) continue;
            for (double& f : record) f = index;
            ReadNodeLab(p, record, slot, index > 0);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratch("profile.icc", data, size);
    const auto& plan = kPlans[size > 127 ? data[127] & 3 : 0];
    CProfil p;
    p.ReadTagTable(0, path);
    p.m_UseMediaWhite[0] = 1;
    p.LoadLut(0, plan[0], path);
    p.ReadTagTable(1, path);
    p.m_UseMediaWhite[1] = 1;
    const bool backward = p.LoadLut(1, plan[1], path) == 1;
    if (backward != p.SlotHolds(1)) __builtin_trap();

    Forward(p);
    const int channels = p.m_Lut[1].outputChannels;
    if (p.SlotHolds(1)) Inverse(p, channels);
    Nodes(p);
    // The gamut record pushes a million colours through the tables, seconds under the fuzzer's
    // instrumentation: it runs for the inputs that ask for it in reserved header byte 126, and not
    // for five to seven colourants, whose node walk alone takes minutes.
    if (size > 127 && data[126] == 'G' && p.m_Lut[1].outputChannels <= 4 && HoldsBothTables(p)) {
        const GamutRecord gamut = BuildGamutRecord(p);
        IsInGamut(gamut, 50, 20, -20);
        ReproducedLab(p, 60, -30, 40);
    }
    // The host hands over its buffer for a table of up to 33^3 nodes; a matrix/TRC profile has
    // no table to export and must be refused cleanly.
    const std::string copy = fuzz::WriteScratch("export.icc", data, size);
    static uint16_t table[13 + 3 * 33 * 33 * 33];
    p.ExportClut3(copy, table, sizeof table / sizeof table[0]);
    return 0;
}
