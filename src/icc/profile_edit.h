#pragma once

#include <string>

#include "icc/icc_bytes.h"

namespace vantrel {

// One profile file being written by an export: the bytes it starts from are read once, every
// table and white point is patched into them in memory (CProfil::WriteClut and WriteWhitePoint on
// Bytes()), and Commit writes the finished profile in one step. Until then the target file is
// untouched, and a commit that fails leaves it as it was: a profile is never left half-patched.
class ProfileEdit {
public:
    // Starts from the bytes of `source`, to be written to `target` (the same name for a profile
    // corrected in place, another for a corrected copy). False when the source cannot be read.
    bool Load(const std::string& source, const std::string& target);

    IccBytes& Bytes() { return bytes_; }
    // Writes the patched profile to the target; false when nothing was loaded or the file could
    // not be written, and then the target is as it was.
    bool Commit() const;

private:
    IccBytes bytes_;
    std::string target_;
    bool loaded_ = false;
};

}  // namespace vantrel
