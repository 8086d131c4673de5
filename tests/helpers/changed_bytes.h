#pragma once
// Where a rewritten profile may differ from the file it started as: the byte ranges of tags and of
// mft2 CLUTs, read from the bytes themselves (not through the library).

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "helpers/icc_builder.h"

namespace vantrel::test {

using ByteRange = std::pair<size_t, size_t>;  // [first, end)

// The bytes of a tag's data, or (clut) of the CLUT of its mft2 table; {0, 0} when it is absent.
inline ByteRange TagBytes(const Bytes& b, const char* tag, bool clut) {
    for (size_t i = 0; b.size() >= 132 && i < GetU32(b, 128); ++i) {
        if (!std::equal(tag, tag + 4, b.begin() + static_cast<long>(TagRecord(i)))) continue;
        const size_t at = TagOffset(b, i);
        if (!clut) return {at, at + GetU32(b, TagRecord(i) + 8)};
        const size_t inputs = b[at + 8], grid = b[at + 10];
        const size_t first = at + 52 + 2 * inputs * (size_t{b[at + 48]} << 8 | b[at + 49]);
        return {first, first + 2 * b[at + 9] * static_cast<size_t>(std::pow(grid, inputs))};
    }
    return {0, 0};
}

// True when the two have the same size, differ, and differ only inside `ranges`.
inline bool ChangedOnlyWithin(const Bytes& before, const Bytes& after, const std::vector<ByteRange>& ranges) {
    if (before.size() != after.size() || before == after) return false;
    for (size_t k = 0; k < before.size(); ++k) {
        auto holds = [k](const ByteRange& r) { return k >= r.first && k < r.second; };
        if (before[k] != after[k] && std::none_of(ranges.begin(), ranges.end(), holds)) return false;
    }
    return true;
}

}  // namespace vantrel::test
