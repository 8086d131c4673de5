// Replacing a file in one step: what the target holds afterwards, its rights, and what a failure
// leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "helpers/file_size_limit.h"
#include "helpers/test_paths.h"
#include "support/atomic_file.h"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// Sets the mode after writing, so the umask does not shape the rights the case expects; returning
// the path lets a case's lambda end with one call.
std::string Write(const std::string& path, const std::string& bytes, fs::perms mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, mode);
    return path;
}

// Keeps the permission bits, including setuid, setgid and sticky, and answers 0 when stat fails,
// so a missing file reads as mode 0.
mode_t Mode(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}  // namespace

TEST(ReplaceFileContents, TheTargetHoldsAllTheNewBytesOrStaysAsItWas) {
    const std::string fresh(5000, 'n');
    // The umask can only be read by setting it, so it is set to 0 and put back at once; a new file
    // then expects 0666 less this mask (mask 022 gives 0644).
    const mode_t mask = umask(0);
    umask(mask);
    struct Case {
        const char* what;
        std::string (*make)(const TempDir&);  // the path to replace, with what stands there already
        rlim_t limit;                         // file-size limit of the writer, 0 for none
        ReplaceResult result;
        std::string file;  // the regular file the path stands for afterwards, "" for none
        mode_t mode;
    } cases[] = {
        {"a new file gets the rights fopen gives", [](const TempDir& d) { return d.File("new.it8"); }, 0,
         ReplaceResult::kReplaced, "new.it8", static_cast<mode_t>(0666 & ~mask)},
        {"a replaced file keeps its rights",
         [](const TempDir& d) { return Write(d.File("p.icc"), "old", fs::perms(0640)); }, 0,
         ReplaceResult::kReplaced, "p.icc", 0640},
        {"a link stays a link and its file is replaced",
         [](const TempDir& d) {
             // The link's target is relative, so read_symlink later gives back exactly "real.icc",
             // the case's file name.
             Write(d.File("real.icc"), "old", fs::perms(0604));
             fs::create_symlink("real.icc", d.File("link.icc"));
             return d.File("link.icc");
         },
         0, ReplaceResult::kReplaced, "real.icc", 0604},
        {"a write past the size limit keeps the old file",
         [](const TempDir& d) { return Write(d.File("p.icc"), "old", fs::perms(0640)); }, 1000,
         ReplaceResult::kNotWritten, "p.icc", 0640},
        {"a folder is not replaced",
         [](const TempDir& d) {
             fs::create_directory(d.File("sub"));
             return d.File("sub");
         },
         0, ReplaceResult::kNotCreated, "", 0},
        {"a missing folder creates nothing", [](const TempDir& d) { return d.File("none/p.icc"); }, 0,
         ReplaceResult::kNotCreated, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = c.make(dir);
        auto before = FolderContents(dir.Path());
        const auto replace = [&] { return static_cast<int>(ReplaceFileContents(path, fresh)); };
        // The limit applies only inside WithFileSizeLimit; 1000 is below the 5000 new bytes, so
        // that write fails partway and the old file must survive.
        const int result = c.limit ? WithFileSizeLimit(c.limit, replace) : replace();
        EXPECT_EQ(result, static_cast<int>(c.result));

        // Nothing is left beside the target, and only a replaced target changed.
        auto after = FolderContents(dir.Path());
        // Only the replaced file's entry takes the new digest; in the link case that entry is
        // real.icc, while link.icc's own entry must stay unchanged.
        if (c.result == ReplaceResult::kReplaced) before[c.file] = Digest(fresh);
        EXPECT_EQ(after, before);
        if (!c.file.empty()) {
            EXPECT_EQ(Mode(dir.File(c.file)), c.mode);
        }
        // symlink_status does not follow the link, so only the link case reaches this check, which
        // shows the link still points at its file.
        if (fs::is_symlink(fs::symlink_status(path))) {
            EXPECT_EQ(fs::read_symlink(path), c.file);
        }
    }
}
