// The fixed files in a folder everyone can write: used only when nobody else could have put
// them there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "helpers/cgats_files.h"
#include "support/platform.h"

using namespace vantrel;

TEST(FixedFiles, OnlyARegularFileOfThisUserThatOthersCannotWriteIsRead) {
    test::TempDir dir;
    auto file = [&dir](const char* name, mode_t mode) {
        const std::string path = test::WriteText(dir, name, "10\n20\n");
        ::chmod(path.c_str(), mode);
        return path;
    };
    const std::string own = file("own.txt", 0644), other = file("other.txt", 0644);
    std::filesystem::create_symlink(own, dir.File("link.txt"));
    ::mkfifo(dir.File("fifo").c_str(), 0600);
    // Root can hand a file to another user: then it is someone else's.
    const bool handedOver = ::geteuid() == 0 && ::chown(other.c_str(), 65534, 65534) == 0;
    const struct {
        const char* what;
        std::string path;
        bool trusted;
    } cases[] = {
        {"own file, 0644", own, true},
        {"own file, 0600", file("a.txt", 0600), true},
        {"group-writable", file("g.txt", 0664), false},
        {"world-writable", file("w.txt", 0646), false},
        {"symbolic link to an own file", dir.File("link.txt"), false},
        {"FIFO", dir.File("fifo"), false},
        {"directory", dir.Path(), false},
        {"absent", dir.File("absent.txt"), false},
        {"another user's", other, !handedOver},
    };
    for (const auto& c : cases) {
        uint64_t size = 0;
        EXPECT_EQ(platform::FixedFileTrusted(c.path.c_str(), size), c.trusted) << c.what;
        EXPECT_TRUE(!c.trusted || size == 6u) << c.what << ": size " << size;
        std::FILE* opened = platform::OpenFixedFile(c.path.c_str());
        EXPECT_EQ(opened != nullptr, c.trusted) << c.what;
        if (opened) std::fclose(opened);
    }
}
