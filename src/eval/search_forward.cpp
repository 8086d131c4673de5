#include "eval/search_forward.h"

#include <limits>

#include "eval/forward.h"
#include "eval/grid_coordinate.h"
#include "eval/interpolation.h"
#include "eval/pcs_encoding.h"
#include "icc/corner_order.h"
#include "icc/profil.h"

namespace vantrel {

SearchForward::SearchForward(CProfil& p, int channels) : profile_(p), channels_(channels) {
    if (channels >= 5) {
        view_ = SlotView(p, 0);
        // Only a whole table with three outputs or more fills every entry that the decoding reads;
        // anything else keeps the plain path and whatever it does there.
        sparse_ = view_.inputs >= 1 && view_.inputs <= kMaxInputs && view_.outputs >= 3 &&
                  view_.outputs <= KernelScratch::kVectorSize;
        curves_ = view_.UsesOutputCurves();
        sixteenBit_ = p.SixteenBit(0);
    }
    for (double& x : last_) x = std::numeric_limits<double>::quiet_NaN();  // never equal: located first
}

Lab SearchForward::operator()(const double* device) {
    if (sparse_) return Multilinear(device);
    double v[CProfil::kEvalSize] = {};
    for (int k = 0; k < 7; ++k) v[k] = device[k];
    DeviceToLab(profile_, v, channels_);
    return Lab{v[0] / kLightnessScale, v[1], v[2]};
}

void SearchForward::Locate(int i, double x) {
    last_[i] = x;
    SplitGridCoordinate(view_, GridCoordinate(view_, i, x, true), index_[i], fraction_[i]);
    complement_[i] = 1.0 - fraction_[i];
}

void SearchForward::PrepareOuterCorners() {
    const int outer = view_.inputs - 1;
    outerBase_ = 0;
    outerCount_ = 0;
    for (int i = 0; i < outer; ++i) {
        outerBase_ += index_[i] * view_.clutStrides[i];
        if (fraction_[i] > 0.0) outerActive_[outerCount_++] = i;
    }
    for (unsigned set = 0; set < 1u << outerCount_; ++set) {
        double w = 1.0;
        int32_t at = 0;
        for (int b = 0; b < outerCount_; ++b) {
            const int i = outerActive_[b];
            if ((set >> b) & 1u) {
                w *= fraction_[i];
                at += view_.clutStrides[i];
            } else {
                w *= complement_[i];
            }
        }
        outerWeight_[set] = w;
        outerOffset_[set] = at;
    }
    outerValid_ = true;
}

Lab SearchForward::Multilinear(const double* device) {
    const int last = view_.inputs - 1;
    bool moved = false;
    for (int i = 0; i <= last; ++i) {
        if (device[i] == last_[i]) continue;
        Locate(i, device[i]);
        moved = true;
        if (i < last) outerValid_ = false;
    }
    if (!moved && lastValid_) return lastLab_;
    if (!outerValid_) PrepareOuterCorners();

    // The corners over the channels inside their cells, in the kernel's order (by the number of
    // raised channels, then by channel); the last channel, the highest, is the top bit of a set.
    const bool lastInside = fraction_[last] > 0.0;
    const int m = outerCount_ + (lastInside ? 1 : 0);
    const int corners = 1 << m;
    const unsigned outerSets = (1u << outerCount_) - 1;
    const unsigned lastBit = 1u << outerCount_;
    const int32_t base = outerBase_ + index_[last] * view_.clutStrides[last];
    double weight[1 << kMaxInputs];
    int32_t offset[1 << kMaxInputs];
    for (int k = 0; k < corners; ++k) {
        const unsigned set = CornerOrder::Mask(m, k);
        double w = outerWeight_[set & outerSets];
        int32_t at = base + outerOffset_[set & outerSets];
        if (lastInside) {
            if (set & lastBit) {
                w *= fraction_[last];
                at += view_.clutStrides[last];
            } else {
                w *= complement_[last];
            }
        }
        weight[k] = w;
        offset[k] = at;
    }

    // The three outputs the decoding reads, each summed in the kernel's order (three sums side by
    // side, not one after the other).
    double table[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < corners; ++k) {
        if (!(weight[k] > 0.0)) continue;
        const uint16_t* node = view_.clut + offset[k];
        table[0] += weight[k] * node[0];
        table[1] += weight[k] * node[1];
        table[2] += weight[k] * node[2];
    }
    for (int j = 0; j < 3; ++j) {
        if (curves_) table[j] = view_.OutputCurveAt(j, table[j]);
        if (sixteenBit_) table[j] *= CProfil::kInv257;
    }
    double lab[3];
    StoreScaledLab(DecodePcs(profile_, 0, table), lab);
    lastLab_ = Lab{lab[0] / kLightnessScale, lab[1], lab[2]};
    lastValid_ = true;
    return lastLab_;
}

}  // namespace vantrel
