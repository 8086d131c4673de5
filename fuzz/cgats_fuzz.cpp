// The CGATS reader on any bytes, then every accessor on what it read (and on sets and channels
// just outside it), then the writer on records made of those values, then the reader again on
// what the writer wrote.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_files.h"
#include "it8/measured_it8.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratch("chart.it8", data, size);
    Measured_IT8 it8;
    if (it8.ReadIt8(path) != 0) {
        // A failed read leaves the object empty.
        if (it8.PatchCount() != 0 || it8.FieldCount() != 0) __builtin_trap();
        return 0;
    }
    // The accessors on a few hundred sets are plenty; each is a lookup and a conversion.
    const int sets = std::min(it8.PatchCount(), 300);
    std::vector<PatchRecord> records(static_cast<size_t>(sets));
    for (int set = -1; set <= sets; ++set) {
        PatchRecord scratch;
        PatchRecord& r = set >= 0 && set < sets ? records[static_cast<size_t>(set)] : scratch;
        for (int c = -1; c <= 7; ++c) {
            const double channel = it8.GetChannel(set, c);
            if (c >= 0 && c < 7) r.device[c] = channel;
            const double cmyk = it8.GetCmyk(set, c);
            if (c >= 0 && c < 4 && cmyk != Measured_IT8::kNoColumn) r.device[c] = cmyk;
            const double rgb = it8.GetRgb(set, c), lab = it8.GetLab(set, c), xyz = it8.GetXyz(set, c);
            if (c >= 0 && c < 3) {
                if (rgb != Measured_IT8::kNoColumn && it8.Column(kColCyan) < 0) r.device[c] = rgb;
                r.lab[c] = lab;
                r.xyz[c] = xyz;
            }
        }
        r.sampleNumber = static_cast<uint32_t>(set + 1);
        r.kind = it8.Column(kColChannel7) >= 0 ? 7 : it8.Column(kColChannel6) >= 0 ? 6
                 : it8.Column(kColCyan) < 0 && it8.Column(kColRgbR) >= 0 ? 3 : 4;
    }
    // The writer's layout choices come from the input's last byte; set count 0 takes the file's own.
    const uint8_t choice = size ? data[size - 1] : 0;
    const std::string out = fuzz::Scratch().File("written.it8");
    const int32_t setCount = choice & 1 ? 0 : sets;
    const int32_t strips = choice & 2 ? std::max(1, sets / 7) : 0;
    const int32_t columns = choice & 4 ? 7 : 0;
    const int32_t border = choice & 8 ? -1 : (choice & 16 ? 1 : 0);
    if (it8.WriteIt8(out, records, setCount, strips, columns, border) == 0) {
        Measured_IT8 again;
        again.ReadIt8(out);
    }
    return 0;
}
