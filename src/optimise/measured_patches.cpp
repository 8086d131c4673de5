#include "optimise/measured_patches.h"

#include <algorithm>

#include "colour/colour_math.h"
#include "eval/forward.h"
#include "eval/gamut_record.h"
#include "eval/pcs_encoding.h"
#include "interface/tool_object.h"
#include "optimise/node_accumulator.h"
#include "optimise/white_correction.h"

namespace vantrel {
namespace {

constexpr int kPaperWeight = 100;

bool Named(const std::string& name) { return !name.empty() && name != kNoFileSelected; }

int NodeIndex(double field, int grid) {
    const int index = static_cast<int>(field);
    return index < 0 ? 0 : (index >= grid ? grid - 1 : index);
}

}  // namespace

int PairedPatchCount(const CIterativtoolDlg& tool) {
    if (!Named(tool.m_MeasIT8Name) || !tool.m_MeasIT8) return -1;
    const int reference = Named(tool.m_ReferenceIT8Name) && tool.m_ReferenceIT8 ? tool.m_ReferenceIT8->PatchCount() : 0;
    return reference == tool.m_MeasIT8->PatchCount() ? reference : -1;
}

PatchColumns ProbePatchColumns(const CIterativtoolDlg& tool) {
    PatchColumns columns;
    if (!tool.m_ReferenceIT8 || !tool.m_MeasIT8) return columns;
    const Measured_IT8& reference = *tool.m_ReferenceIT8;
    const int patches = reference.PatchCount();
    if (patches < 1) return columns;
    columns.referenceFromXyz = It8ColourFromXyz(reference, 0);
    columns.measuredFromXyz = It8ColourFromXyz(*tool.m_MeasIT8, 0);
    // A one-patch file is probed on that patch, not past its end.
    const It8Kind kind = ProbeIt8Kind(reference, patches > 1 ? kScanProbePatch : 0);
    columns.device = kind.device;
    switch (kind.device) {
        case It8Kind::kMultiChannel: columns.channels = kind.seventhChannel ? 7 : 6; break;
        case It8Kind::kCmyk: columns.channels = 4; break;
        case It8Kind::kRgb: columns.channels = 3; break;
        case It8Kind::kNoDevice: break;
    }
    return columns;
}

void PatchDevice(const CIterativtoolDlg& tool, const PatchColumns& columns, int patch, double x[7]) {
    const Measured_IT8& reference = *tool.m_ReferenceIT8;
    std::fill(x, x + 7, 0.0);
    for (int c = 0; c < columns.channels; ++c) {
        switch (columns.device) {
            case It8Kind::kMultiChannel: x[c] = reference.GetChannel(patch, c); break;
            case It8Kind::kCmyk: x[c] = reference.GetCmyk(patch, c); break;
            case It8Kind::kRgb: x[c] = reference.GetRgb(patch, c); break;
            case It8Kind::kNoDevice: break;
        }
    }
}

Lab PredictedScaledLab(CProfil& reference, const PatchColumns& columns, const double x[7]) {
    double v[CProfil::kEvalSize] = {};
    const double scale = columns.device == It8Kind::kRgb ? 1.0 : kPercentToDevice;
    for (int c = 0; c < columns.channels; ++c) v[c] = x[c] * scale;
    if (columns.channels >= 4 && v[3] < 0.0) v[3] = 0.0;
    DeviceToLab(reference, v, columns.channels);
    return {v[0], v[1], v[2]};
}

Lab ReachableTarget(const CIterativtoolDlg& tool, CProfil& paper, bool gamutKnown, const Lab& wanted,
                    const Lab& measured) {
    if (!gamutKnown || IsInGamut(tool.m_Gamut, wanted.L, wanted.a, wanted.b)) return wanted;
    const Lab reproduced = ReproducedLab(paper, wanted.L, wanted.a, wanted.b);
    return DeltaE(measured, wanted) <= DeltaE(reproduced, wanted) ? measured : reproduced;
}

LocatedPatch LocatePatch(CIterativtoolDlg& tool, const PatchLocating& how, const PatchColumns& columns, int patch,
                         const double x[7], int weight, CornerWeights& weights) {
    LocatedPatch p;
    p.measured = tool.PatchLab(*tool.m_MeasIT8, patch, columns.measuredFromXyz);
    // The paper patch asks for the reference's white, not its own measurement.
    const Lab wanted = weight == kPaperWeight ? tool.m_RefWhite
                                              : tool.PatchLab(*tool.m_ReferenceIT8, patch, columns.referenceFromXyz);
    p.wanted = ReachableTarget(tool, *tool.m_Paperprof, how.gamutKnown, wanted, p.measured);
    p.location = how.locateByReference ? PredictedScaledLab(*tool.m_Refprof, columns, x)
                                       : Lab{p.wanted.L * kLightnessScale, p.wanted.a, p.wanted.b};

    double where[CProfil::kEvalSize] = {p.location.L, p.location.a, p.location.b};
    p.g = how.cellMode ? LocateCell(how.table, where, 1, weights) : LocateNearestNode(how.table, where, 1);
    const int n = how.table.m_Lut[1].gridPoints;
    p.i0 = NodeIndex(where[0], n);
    p.j0 = NodeIndex(where[1], n);
    p.k0 = NodeIndex(where[2], n);
    p.toNode = p.g <= how.onNode || !how.cellMode;

    if (how.carryWhite)
        p.measured = WhiteCorrection(how.table, p.measured, tool.m_MeasWhite, tool.m_RefWhite, how.table.m_Precision[1]);
    p.error = DeltaE(p.measured, p.wanted);
    return p;
}

bool ForEachPatchToCorrect(
    CIterativtoolDlg& tool, const PatchPass& pass, NodeAccumulators& acc, int& counter, int steps,
    const std::function<int(const double* x)>& weightOf,
    const std::function<void(const double* x, int w, const LocatedPatch& at, const CornerWeights& weights)>& correct) {
    CornerWeights weights{};
    for (int p = 0; p < pass.patches; ++p) {
        if (tool.Progress("Optimizing ...", counter++, steps) != 0) return false;
        double x[7];
        PatchDevice(tool, pass.columns, p, x);
        const int w = weightOf(x);
        if (w == 0) continue;
        const LocatedPatch at = LocatePatch(tool, pass.how, pass.columns, p, x, w, weights);
        if (at.error >= pass.met) {
            correct(x, w, at, weights);
        } else if (!at.toNode) {
            acc.SpreadWeightOverCell(at.i0, at.j0, at.k0, weights.data(), w, pass.metByCornerWeight);
        } else if (at.g < 1.0) {
            acc.At(at.i0, at.j0, at.k0).weight += w;
        }
    }
    return true;
}

}  // namespace vantrel
