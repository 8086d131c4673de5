// Writes that stop part-way, as on a full disk, even for root: the writer runs in a child process
// whose files cannot grow past a limit (SIGXFSZ ignored, so such a write fails with EFBIG). A file
// is replaced whole or stays as it was, with nothing half-written beside it, and exports say so.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "helpers/test_paths.h"
#include "helpers/tool_handle.h"
#include "optimise/measured_corrections.h"
#include "optimise/optimize1.h"
#include "support/atomic_file.h"

using namespace vantrel;
using namespace vantrel::test;
namespace fs = std::filesystem;

namespace {

// The low byte of what `run` returns in a child limited to files of `limit` bytes.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& run) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit cap{limit, limit};
        std::signal(SIGXFSZ, SIG_IGN);
        _exit(setrlimit(RLIMIT_FSIZE, &cap) == 0 ? static_cast<unsigned char>(run()) : 254);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Digest(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
}

// Each name in a folder with the digest of its bytes (of nothing for links and folders).
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ostringstream bytes;
        if (fs::is_regular_file(entry.symlink_status())) bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        files[entry.path().filename().string()] = Digest(bytes.str());
    }
    return files;
}

}  // namespace

TEST(InterruptedWrites, AReplacedFileKeepsItsRightsAndLinkOrStaysAsItWas) {
    const std::string fresh(5000, 'n');
    const mode_t mask = umask(0);
    umask(mask);
    struct Case {
        const char* what;
        const char* path;  // in the test's folder
        const char* link;  // when set, `path` is a symbolic link to this file
        int oldMode;       // of an old file where the path leads, -1 for none
        rlim_t limit;      // on the writer's file size, 0 for none
        ReplaceResult result;
        mode_t mode;  // of the file afterwards
    } cases[] = {
        {"a new file gets the rights fopen gives", "new.it8", nullptr, -1, 0, ReplaceResult::kReplaced, 0666 & ~mask},
        {"a replaced file keeps its rights", "p.icc", nullptr, 0640, 0, ReplaceResult::kReplaced, 0640},
        {"a link stays a link", "link.icc", "real.icc", 0604, 0, ReplaceResult::kReplaced, 0604},
        {"a write past the limit keeps the old file", "p.icc", nullptr, 0640, 1000, ReplaceResult::kNotWritten, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.File(c.path), file = c.link ? dir.File(c.link) : path;
        if (c.oldMode > 0) std::ofstream(file) << "old";
        if (c.oldMode > 0) fs::permissions(file, fs::perms(c.oldMode));
        if (c.link) fs::create_symlink(c.link, path);
        auto expected = FolderContents(dir.Path());
        const auto replace = [&] { return static_cast<int>(ReplaceFileContents(path, fresh)); };
        EXPECT_EQ(c.limit ? WithFileSizeLimit(c.limit, replace) : replace(), static_cast<int>(c.result));
        if (c.result == ReplaceResult::kReplaced) expected[fs::path(file).filename().string()] = Digest(fresh);
        EXPECT_EQ(FolderContents(dir.Path()), expected);
        struct stat status {};
        EXPECT_TRUE(stat(file.c_str(), &status) == 0 && (status.st_mode & 07777) == c.mode);
        EXPECT_EQ(fs::is_symlink(path), c.link != nullptr);
    }
}

TEST(InterruptedWrites, EachExportReportsTheFailureAndLeavesEveryFileWhole) {
    const std::string fogra = FixtureProfile("FOGRA39L"), tr003 = FixtureProfile("TR003");
    const std::string ink7 = FixtureDir() + "ink-7CLR.icc", chart = SystemIccDir() + "TR003.ti3";
    if (fogra.empty() || tr003.empty() || !fs::exists(ink7) || !fs::exists(chart)) GTEST_SKIP() << "no fixtures";
    using Call = std::function<int()>;
    // The path of `name` in the test's folder, holding a copy of `from` unless that is empty.
    using Copy = std::function<std::string(const std::string& from, const char* name)>;
    struct Case {
        const char* what;
        int expected;
        std::function<Call(const Copy&, void* tool)> setUp;  // the folder's files; the call the child makes
    } cases[] = {
        {"optimize1 patches the B2A table in place", kOptimize1NotWritten,
         [&](auto& copy, void* h) -> Call {
             return [h, paper = copy(fogra, "paper.icc")] { return optimize1(h, paper.c_str(), nullptr, nullptr); };
         }},
        {"optimize2 writes a corrected copy with its white point", kMeasuredNotWritten,
         [&](auto& copy, void* h) -> Call {
             CIterativtoolDlg& tool = *static_cast<CIterativtoolDlg*>(h);
             tool.m_PaperName = tool.m_RefName = copy(fogra, "paper.icc");
             tool.m_WriteExtra = 1;
             return [h, out = copy("", "out.icc")] { return optimize2(h, out.c_str(), nullptr, nullptr, 0); };
         }},
        {"mergeMCHintoCMYK writes four tables into a copy over an older one", -1,
         [&](auto& copy, void* h) -> Call {
             return [h, ref = copy(ink7, "ref.icc"), paper = copy(fogra, "paper.icc"), out = copy(tr003, "out.icc")] {
                 return mergeMCHintoCMYK(h, ref.c_str(), paper.c_str(), out.c_str());
             };
         }},
        {"analyse2 writes its ISD file and copies it over the result", kFileNotWritten,
         [&](auto& copy, void* h) -> Call {
             return [h, meas = copy(chart, "m.it8"), out = copy(chart, "out.it8"), isd = copy("", "neutral.3cc")] {
                 return analyse2(h, isd.c_str(), out.c_str(), meas.c_str(), nullptr, nullptr);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ToolHandle tool(dir.Slash().c_str());  // with the identity profiles, written before the limit
        const Copy copy = [&](const std::string& from, const char* name) {
            if (!from.empty()) fs::copy_file(from, dir.File(name), fs::copy_options::overwrite_existing);
            return dir.File(name);
        };
        const Call run = c.setUp(copy, tool.h);
        const auto before = FolderContents(dir.Path());
        // 4 kB: below every file written (the smallest, a five-point identity link, has 9 kB).
        EXPECT_EQ(WithFileSizeLimit(4096, run), static_cast<unsigned char>(c.expected));
        EXPECT_EQ(FolderContents(dir.Path()), before);
    }
}
