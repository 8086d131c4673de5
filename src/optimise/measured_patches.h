#pragma once
// The chart patches the measurement-driven corrections work through: the device values and the
// wanted colours of the reference measurement paired by index with the measured colours.

#include <functional>

#include "analysis/it8_kind.h"
#include "colour/colour_values.h"
#include "eval/grid_location.h"

namespace vantrel {

class CIterativtoolDlg;
class CProfil;

// How the two files carry their patches.
struct PatchColumns {
    It8Kind::Device device = It8Kind::kNoDevice;
    int channels = 0;  // 4 CMYK, 3 RGB, 6 or 7 multi-channel
    bool referenceFromXyz = false;
    bool measuredFromXyz = false;
};

// The number of paired patches, or -1 when there is nothing to pair: no measurement named, or
// the two files (the reference counted as empty when none is named) hold different counts.
int PairedPatchCount(const CIterativtoolDlg& tool);

// Colours from Lab unless the first patch of a file has none (then from XYZ); device values as
// the reference's second patch (its first, in a one-patch file) carries them.
PatchColumns ProbePatchColumns(const CIterativtoolDlg& tool);

// The reference's device values of `patch` into x[0..6]: CMYK and multi-channel in percent,
// RGB as the file holds them (0..255); channels the file does not have are 0.
void PatchDevice(const CIterativtoolDlg& tool, const PatchColumns& columns, int patch, double x[7]);

// The colour the reference profile predicts for the device values x (as PatchDevice gives them)
// as scaled Lab, absolute when the profile's direction 0 uses the media white. A negative black
// counts as none.
Lab PredictedScaledLab(CProfil& reference, const PatchColumns& columns, const double x[7]);

// A wanted colour the paper cannot print is replaced by whichever is nearer to it: the measured
// colour or what the paper profile reproduces for it. `gamutKnown` false keeps the colour.
Lab ReachableTarget(const CIterativtoolDlg& tool, CProfil& paper, bool gamutKnown, const Lab& wanted,
                    const Lab& measured);

// How a correction finds its patches in the table it corrects.
struct PatchLocating {
    CProfil& table;
    bool cellMode;            // the cell's corners, else the nearest node
    double onNode;            // a location this close to a node (grid units) goes to the node alone
    bool gamutKnown;          // wanted colours the paper cannot print are replaced (ReachableTarget)
    bool locateByReference;   // where the reference profile predicts the device values print
    bool carryWhite;          // measured colours are carried from the measured to the wanted white
};

// One paired patch as the corrections see it: its measured and wanted colours, where it sits in
// the table's grid (the cell's lower corner, or the node) and its error.
struct LocatedPatch {
    Lab measured;
    Lab wanted;
    Lab location;  // scaled Lab where the table was asked
    double g = 0;  // the distance to the node, or the cell position LocateCell gives
    int i0 = 0, j0 = 0, k0 = 0;
    bool toNode = true;
    double error = 0;
};

// Patch `patch` with device values x (as PatchDevice gives them) and sample weight `weight`;
// the corner weights of a cell go to `weights`.
LocatedPatch LocatePatch(CIterativtoolDlg& tool, const PatchLocating& how, const PatchColumns& columns, int patch,
                         const double x[7], int weight, CornerWeights& weights);

class NodeAccumulators;

// One pass of a measurement-driven correction over the paired patches.
struct PatchPass {
    PatchLocating how;
    PatchColumns columns;
    int patches;
    double met;              // errors (ΔE) below this need no correction
    bool metByCornerWeight;  // a met patch adds w x its corner's weight to a cell's corners, else w
};

// Walks the pass's patches, one progress step ("Optimizing ...") each from `counter` on: the
// reference's device values x, their sample weight weightOf(x) (0 skips the patch), the patch
// located. A met patch only adds its weight where it falls, damping what others bring there (a
// node only when nearer than one grid unit); the others go to correct(x, w, at, weights).
// False when the host cancelled.
bool ForEachPatchToCorrect(
    CIterativtoolDlg& tool, const PatchPass& pass, NodeAccumulators& acc, int& counter, int steps,
    const std::function<int(const double* x)>& weightOf,
    const std::function<void(const double* x, int w, const LocatedPatch& at, const CornerWeights& weights)>& correct);

}  // namespace vantrel
