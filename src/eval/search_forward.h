#pragma once

#include <cstdint>

#include "colour/colour_values.h"
#include "eval/lut_view.h"

namespace vantrel {

class CProfil;

// The forward evaluation of the device searches: seven device values (0..255) through the
// direction-0 table, as Lab with L* unscaled. It gives exactly what DeviceToLab gives.
//
// The searches walk lattices in which most channels keep their value from one evaluation to
// the next and most are 0, so for tables of five to seven colourants each channel's cell and
// fraction are kept from the last value it had, and only the corners of the channels that lie
// inside a cell (fraction above 0) are visited. The corners the full multilinear kernel skips
// are those with a raised channel of fraction 0, its weights multiply in the same channel
// order (the factors it has beyond these are exactly 1) and it adds the corners in the same
// order, so every sum is bit for bit the kernel's. Other tables go through DeviceToLab.
class SearchForward {
public:
    SearchForward(CProfil& profile, int channels);

    Lab operator()(const double* device);

    // True when no device vector whose table channels lie in the cells of `device` (the same
    // channels inside a cell) can come within `best` of `target`: the table's outputs there lie
    // between the least and the largest of the cell's corners, and that box of outputs, decoded
    // by intervals, stays farther than `best` from the target by a margin that covers the
    // rounding of the decoding. Kept per cell, so a channel walking through a cell costs one box.
    // Always false for tables it cannot bound (output curves, XYZ PCS, fewer than five inputs).
    bool OutOfReach(const double* device, const double* target, double best);

private:
    static constexpr int kMaxInputs = 7;

    Lab Multilinear(const double* device);
    void Locate(int i, double x);
    void PrepareOuterCorners();
    double CellDistance(int32_t base, unsigned inside, const double* target) const;

    CProfil& profile_;
    int channels_;
    LutView view_{};
    bool sparse_ = false;
    bool curves_ = false;
    bool sixteenBit_ = false;
    // Per input channel: the value last located, its cell index, fraction and complement.
    double last_[kMaxInputs];
    int32_t index_[kMaxInputs] = {};
    double fraction_[kMaxInputs] = {};
    double complement_[kMaxInputs] = {};
    // The lattice walks move the last input channel most often: the corners of the others (their
    // weight products, which the last channel's factor then finishes, and CLUT offsets) are kept,
    // indexed by raised-channel set over the outer channels inside a cell.
    bool outerValid_ = false;
    int outerActive_[kMaxInputs] = {};
    int outerCount_ = 0;
    int32_t outerBase_ = 0;
    double outerWeight_[1 << (kMaxInputs - 1)] = {};
    int32_t outerOffset_[1 << (kMaxInputs - 1)] = {};
    // The colour of the last evaluation: channels past the table's inputs change nothing.
    bool lastValid_ = false;
    Lab lastLab_{};
    // The bound of the last cell asked about (first node offset, channels inside, target), its distance.
    bool bounded_ = false;
    double half_ = 128.0;
    bool mediaWhite_ = false;
    double illuminant_[3] = {};
    double adaptation_[3] = {};  // per cone: media white response over illuminant response
    int32_t boundBase_ = -1;
    unsigned boundInside_ = 0;
    double boundTarget_[3] = {};
    double boundDistance_ = 0.0;
};

}  // namespace vantrel
