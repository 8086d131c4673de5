#include "eval/search_forward.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "colour/colour_math.h"
#include "colour/companding.h"
#include "eval/forward.h"
#include "eval/grid_coordinate.h"
#include "eval/interpolation.h"
#include "eval/pcs_encoding.h"
#include "icc/corner_order.h"
#include "icc/profil.h"

namespace vantrel {
namespace {

// The cone response of the chromatic adaptation (as the library's Bradford transform) and its
// inverse, for the bounds only.
constexpr double kCone[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
constexpr double kConeInverse[3][3] = {{0.987, -0.1471, 0.16}, {0.4323, 0.5184, 0.0493}, {-0.0085, 0.04, 0.9685}};

// What the bound leaves for rounding, in ΔE. The bound takes the decoding's steps as increasing
// functions; they are so only nearly: the joins of the companding's straight and curved parts
// step back by up to 4e-7 (in XYZ) and 2e-7 (in f), the single-precision cube roots wobble by an
// ulp of a float, which moves a colour by under 0.002 in all. The table sums stray from the
// corners' range by 1e-10 of a table unit, the interval sums by less.
constexpr double kBoundMargin = 0.01;

double Dot(const double* row, const double* v) { return row[0] * v[0] + row[1] * v[1] + row[2] * v[2]; }

struct Range {
    double lo, hi;
};

Range Scale(Range r, double k) { return k >= 0.0 ? Range{r.lo * k, r.hi * k} : Range{r.hi * k, r.lo * k}; }
Range Sum(Range a, Range b) { return {a.lo + b.lo, a.hi + b.hi}; }
Range Clamped(Range r, double lo, double hi) { return {Clamp(r.lo, lo, hi), Clamp(r.hi, lo, hi)}; }

// The inverse of the companding (f^3, straight below 6/29), increasing.
double InverseCompanding(double f) {
    return f >= 6.0 / 29.0 ? f * f * f : (f - 16.0 / 116.0) * (108.0 / 841.0);
}

// Distance of x from the range (0 inside).
double Gap(Range r, double x) { return x < r.lo ? r.lo - x : (x > r.hi ? x - r.hi : 0.0); }

}  // namespace

SearchForward::SearchForward(CProfil& p, int channels) : profile_(p), channels_(channels) {
    if (channels >= 5) {
        view_ = SlotView(p, 0);
        // Only a whole table with three outputs or more fills every entry that the decoding reads;
        // anything else keeps the plain path and whatever it does there.
        sparse_ = view_.inputs >= 1 && view_.inputs <= kMaxInputs && view_.outputs >= 3 &&
                  view_.outputs <= KernelScratch::kVectorSize;
        curves_ = view_.UsesOutputCurves();
        sixteenBit_ = p.SixteenBit(0);
        half_ = LabHalf(p, 0);
        mediaWhite_ = p.m_UseMediaWhite[0] != 0;
        bounded_ = sparse_ && !curves_ && !IsXyzPcs(p.m_Lut[0]);
        for (int r = 0; r < 3; ++r) {
            illuminant_[r] = p.m_Illuminant[0][r];
            const double from = Dot(kCone[r], p.m_Illuminant[0]);
            adaptation_[r] = from != 0.0 ? Dot(kCone[r], p.m_MediaWhite[0]) / from : 0.0;
            // A white without a cone response adapts nothing, and a white of no light gives Lab 0:
            // neither is bounded here.
            if (mediaWhite_ && (from == 0.0 || !(illuminant_[r] > 0.0))) bounded_ = false;
        }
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
    lastValid_ = false;
    if (i < view_.inputs - 1) outerValid_ = false;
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
    for (int i = 0; i <= last; ++i)
        if (!(device[i] == last_[i])) Locate(i, device[i]);
    if (lastValid_) return lastLab_;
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

bool SearchForward::OutOfReach(const double* device, const double* target, double best) {
    if (!bounded_) return false;
    int32_t base = 0;
    unsigned inside = 0;
    for (int i = 0; i < view_.inputs; ++i) {
        if (!(device[i] == last_[i])) Locate(i, device[i]);
        base += index_[i] * view_.clutStrides[i];
        if (fraction_[i] > 0.0) inside |= 1u << i;
    }
    if (base != boundBase_ || inside != boundInside_ || !std::equal(target, target + 3, boundTarget_)) {
        boundDistance_ = CellDistance(base, inside, target);
        boundBase_ = base;
        boundInside_ = inside;
        std::copy(target, target + 3, boundTarget_);
    }
    return boundDistance_ > best + kBoundMargin;
}

double SearchForward::CellDistance(int32_t base, unsigned inside, const double* target) const {
    // The box of the three outputs over the cell's corners.
    Range t[3];
    for (int j = 0; j < 3; ++j) {
        const double v = view_.clut[base + j];
        t[j] = {v, v};
    }
    for (unsigned set = inside; set != 0; set = (set - 1) & inside) {
        int32_t at = base;
        for (int i = 0; i < view_.inputs; ++i)
            if ((set >> i) & 1u) at += view_.clutStrides[i];
        for (int j = 0; j < 3; ++j) {
            const double v = view_.clut[at + j];
            if (v < t[j].lo) t[j].lo = v;
            if (v > t[j].hi) t[j].hi = v;
        }
    }
    if (sixteenBit_)
        for (Range& r : t) r = Scale(r, CProfil::kInv257);

    // Table Lab, then (with the media white) through XYZ, the adaptation and back, by intervals.
    Range L = Scale(t[0], 1.0 / kLightnessScale);
    Range a{t[1].lo - half_, t[1].hi - half_};
    Range b{t[2].lo - half_, t[2].hi - half_};
    if (mediaWhite_) {
        const Range fy{(L.lo + 16.0) / 116.0, (L.hi + 16.0) / 116.0};
        const Range f[3] = {{fy.lo + a.lo / 500.0, fy.hi + a.hi / 500.0}, fy,
                            {fy.lo - b.hi / 200.0, fy.hi - b.lo / 200.0}};
        Range xyz[3];
        for (int c = 0; c < 3; ++c)
            xyz[c] = Scale({InverseCompanding(f[c].lo), InverseCompanding(f[c].hi)}, illuminant_[c]);
        Range cone[3];
        for (int r = 0; r < 3; ++r) {
            Range dot{0.0, 0.0};
            for (int c = 0; c < 3; ++c) dot = Sum(dot, Scale(xyz[c], kCone[r][c]));
            cone[r] = Scale(dot, adaptation_[r]);
        }
        Range g[3];
        for (int r = 0; r < 3; ++r) {
            Range v{0.0, 0.0};
            for (int c = 0; c < 3; ++c) v = Sum(v, Scale(cone[c], kConeInverse[r][c]));
            g[r] = {CieF(v.lo / illuminant_[r]), CieF(v.hi / illuminant_[r])};
        }
        L = Clamped({116.0 * g[1].lo - 16.0, 116.0 * g[1].hi - 16.0}, 0.0, 100.0);
        a = Clamped({500.0 * (g[0].lo - g[1].hi), 500.0 * (g[0].hi - g[1].lo)}, -128.0, 127.0);
        b = Clamped({200.0 * (g[1].lo - g[2].hi), 200.0 * (g[1].hi - g[2].lo)}, -128.0, 127.0);
    }
    // The scaled lightness is held to 255 on the way out.
    L = Scale(Clamped(Scale(L, kLightnessScale), -1e300, 255.0), 1.0 / kLightnessScale);
    const double dL = Gap(L, target[0]), da = Gap(a, target[1]), db = Gap(b, target[2]);
    return std::sqrt(dL * dL + da * da + db * db);
}

}  // namespace vantrel
