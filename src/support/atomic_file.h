#pragma once

#include <string>
#include <string_view>

namespace vantrel {

enum class ReplaceResult {
    kReplaced,
    kNotCreated,  // no new file could be made beside the target (missing folder, no right to write there)
    kNotWritten,  // the new content could not be written, flushed or put in the target's place
};

// Replaces the whole content of the file at `path` by `bytes` in one step, or creates the file.
// The bytes go to a new file in the same folder, are flushed to the disk and only then renamed
// over the target, so that a full disk, a killed process or a power cut leaves either the old
// file or the new one, never a mixture; on any failure the target is as it was and the new file
// is gone. A replaced file keeps its permission bits (and, where the system allows, its owner);
// on POSIX a symbolic link stays a link and the file it names is replaced. Anything but a regular
// file, nor a file this process may not write (a read-only profile), is replaced (kNotCreated).
//
// The rename gives the path a new file: a reader that already holds the old file open keeps
// reading the old bytes, and hard links elsewhere keep the old content. Hosts open profiles and
// measurement files by name for each call, so none of them holds the old file across a call.
ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes);

// The name of the new file that ReplaceFileContents writes beside `target`: the target's own
// name with a random part and ".tmp", so that folder watchers looking for "*.icc" or "*.it8"
// never see a half-written one.
std::string TemporarySibling(const std::string& target, unsigned attempt);

}  // namespace vantrel
