#include "optimise/node_accumulator.h"

#include <new>

namespace vantrel {

bool NodeAccumulators::Allocate(int grid, int axes) {
    Free();
    if (grid < 1 || grid > 100 || axes < 1) return false;
    uint64_t count = 1;
    for (int a = 0; a < axes; ++a) {
        count *= static_cast<uint64_t>(grid);
        if (count > kMaxRecords) return false;
    }
    try {
        nodes_.assign(static_cast<std::size_t>(count), NodeAccumulator{});
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    grid_ = grid;
    return true;
}

void NodeAccumulators::Free() {
    std::vector<NodeAccumulator>().swap(nodes_);
    grid_ = 0;
}

void NodeAccumulators::AddToNode(int i, int j, int k, int channels, const double* delta, double step, double w) {
    NodeAccumulator& a = At(i, j, k);
    a.weight += w;
    for (int c = 0; c < channels; ++c) a.sum[c] += delta[c] * step * w;
}

void NodeAccumulators::SpreadWeightOverCell(int i0, int j0, int k0, const double* cornerWeights, double w,
                                            bool byCornerWeight) {
    ForEachCellCorner(grid_, i0, j0, k0, cornerWeights, [&](int i, int j, int k, double omega) {
        if (omega > 0.0) At(i, j, k).weight += byCornerWeight ? w * omega : w;
    });
}

void NodeAccumulators::SpreadOverCell(int i0, int j0, int k0, const double* cornerWeights, int channels,
                                      const double* delta, double step, double w) {
    ForEachCellCorner(grid_, i0, j0, k0, cornerWeights, [&](int i, int j, int k, double omega) {
        if (!(omega > 0.0)) return;
        NodeAccumulator& a = At(i, j, k);
        a.weight += w;
        for (int c = 0; c < channels; ++c) a.sum[c] += delta[c] * step * omega * w;
    });
}

}  // namespace vantrel
