// The in-place writer. The input is a profile (seeded with real ones): its tables are loaded,
// written back unchanged into a copy (which must come out byte for byte as it was), then changed
// at a node and written, with the media white, into a copy damaged after the load: the writer
// must refuse a file that no longer holds the loaded table, and never change a file's length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "eval/table_nodes.h"
#include "fuzz_files.h"
#include "icc/profil.h"

using namespace vantrel;

namespace {

// Writes everything the library writes into a profile; traps when the file's length changes.
void WriteAll(CProfil& p, const std::string& path, size_t length) {
    p.WriteClut(0, path);
    p.WriteClut(1, path);
    p.WriteWhitePoint(0, path);
    p.WriteWhitePoint(1, path);
    if (fuzz::ReadScratch(path).size() != length) __builtin_trap();
}

// The damage done to the copy after the load, from reserved header bytes 120..123 (which readers
// ignore): a byte changed or the file cut at a position scaled to its length.
std::vector<uint8_t> Damaged(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (size < 128) return bytes;
    const size_t at = (static_cast<size_t>(data[120]) << 8 | data[121]) * size / 65536;
    if (data[123] & 1) bytes[at] = data[122];
    if (data[123] & 2) bytes.resize(at);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteScratch("source.icc", data, size);
    CProfil p;
    for (int direction = 0; direction < 2; ++direction) {
        p.ReadTagTable(direction, path);
        p.m_UseMediaWhite[direction] = 1;
        p.LoadLut(direction, direction == 0 ? "A2B1" : "B2A1", path);
    }
    if (!p.SlotHolds(0) && !p.SlotHolds(1)) return 0;

    // An unchanged table rewrites identical bytes.
    const std::string same = fuzz::WriteScratch("same.icc", data, size);
    p.WriteClut(0, same);
    p.WriteClut(1, same);
    if (fuzz::ReadScratch(same) != std::vector<uint8_t>(data, data + size)) __builtin_trap();

    // A changed node, then both tables and the whites into an intact and a damaged copy.
    for (int slot = 0; slot < 2; ++slot) {
        if (!p.SlotHolds(slot)) continue;
        double record[17] = {60 * 2.55, 20, -30, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
        WriteNodeLab(p, record, slot);
        p.SetWhiteL(slot, 0.95);
    }
    if (p.SlotHolds(1)) {
        double record[17] = {10, 200, 30, 40, 0, 1, 2, 3, 0, 1, 2, 3, 0, 0, 50, 60, 70};
        WriteNodeDevice(p, record, true);
    }
    WriteAll(p, fuzz::WriteScratch("intact.icc", data, size), size);
    const std::vector<uint8_t> damaged = Damaged(data, size);
    WriteAll(p, fuzz::WriteScratch("damaged.icc", damaged.data(), damaged.size()), damaged.size());
    return 0;
}
