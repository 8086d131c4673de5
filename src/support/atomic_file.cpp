#include "support/atomic_file.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#endif

namespace vantrel {
namespace {

// Names are tried until one is free; so many collisions mean the folder is not usable.
constexpr unsigned kNameAttempts = 64;

uint64_t NameSeed() {
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= uint64_t{device()} << 32 | device();
    } catch (...) {
        // No random source: the clock and the attempt number still make the name unlikely to be taken.
    }
    return seed;
}

}  // namespace

std::string TemporarySibling(const std::string& target, unsigned attempt) {
    std::mt19937_64 mix(NameSeed() + attempt);
    char part[24];
    std::snprintf(part, sizeof part, ".%012llx.tmp", static_cast<unsigned long long>(mix() & 0xFFFFFFFFFFFFull));
    return target + part;
}

#if defined(_WIN32)

namespace {

class Handle {
public:
    Handle() = default;
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    void Reset(HANDLE h) {
        Close();
        h_ = h;
    }
    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }
    bool Close() {
        const bool closed = !Valid() || CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000u ? 0x40000000u : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

// Paths are narrow strings in the system's ANSI code page, as the C runtime's fopen takes them
// everywhere else in the library, so the ANSI calls see the same files.
//
// MoveFileEx with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, not ReplaceFileW: the move
// is one step of the file system. ReplaceFileW would keep more of the old file (its creation time,
// its file id) but works in several steps, and no host relies on those. The new file was made in the target's folder and carries the access rights it inherits there, as
// the target did unless someone set its rights by hand; a read-only target is refused by the move
// and stays as it is.
ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes) {
    if (path.empty()) return ReplaceResult::kNotCreated;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ReplaceResult::kNotCreated;

    std::string temporary;
    Handle file;
    for (unsigned attempt = 0; attempt < kNameAttempts && !file.Valid(); ++attempt) {
        temporary = TemporarySibling(path, attempt);
        file.Reset(CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                               nullptr));
        if (!file.Valid() && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file.Valid()) return ReplaceResult::kNotCreated;

    const bool written = WriteAll(file.Get(), bytes) && FlushFileBuffers(file.Get());
    const bool closed = file.Close();
    if (written && closed &&
        MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return ReplaceResult::kReplaced;
    DeleteFileA(temporary.c_str());
    return ReplaceResult::kNotWritten;
}

#else

namespace {

class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int fd) {
        Close();
        fd_ = fd;
    }
    int Get() const { return fd_; }
    bool Close() {
        const bool closed = fd_ < 0 || ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }

private:
    int fd_ = -1;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A full disk or a file-size limit: EFBIG, ENOSPC, EDQUOT, or nothing written at all.
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself last: without this a power cut may bring back the old name.
void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file `path` stands for: a symbolic link is followed so that the link itself stays. False
// when the name is taken by something that is not a regular file, or by a link that leads nowhere.
bool ResolveTarget(const std::string& path, std::string& target, struct stat& status, bool& exists) {
    target = path;
    exists = false;
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT;
    if (S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.c_str(), resolved) || ::stat(resolved, &status) != 0) return false;
        target = resolved;
    }
    exists = true;
    return S_ISREG(status.st_mode);
}

}  // namespace

ReplaceResult ReplaceFileContents(const std::string& path, std::string_view bytes) {
    std::string target;
    struct stat original {};
    bool exists = false;
    if (path.empty() || !ResolveTarget(path, target, original, exists)) return ReplaceResult::kNotCreated;
    // The rename would replace a file its owner made read-only; a patch in place could not write it
    // either, so it stays.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return ReplaceResult::kNotCreated;

    std::string temporary;
    Descriptor file;
    for (unsigned attempt = 0; attempt < kNameAttempts && file.Get() < 0; ++attempt) {
        temporary = TemporarySibling(target, attempt);
        // 0666 less the umask: a new file gets the rights fopen would have given it.
        file.Reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (file.Get() < 0 && errno != EEXIST) break;
    }
    if (file.Get() < 0) return ReplaceResult::kNotCreated;

    bool done = WriteAll(file.Get(), bytes);
    if (done && exists) {
        // The owner first: changing it may clear set-id bits that the mode then puts back. Only
        // the superuser may give a file away; anyone else's new file is theirs, like a copy.
        if (original.st_uid != ::geteuid() || original.st_gid != ::getegid())
            (void)::fchown(file.Get(), original.st_uid, original.st_gid);
        done = ::fchmod(file.Get(), original.st_mode & 07777) == 0;
    }
    done = done && ::fsync(file.Get()) == 0;
    done = file.Close() && done;
    done = done && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!done) {
        ::unlink(temporary.c_str());
        return ReplaceResult::kNotWritten;
    }
    SyncFolder(target);
    return ReplaceResult::kReplaced;
}

#endif

}  // namespace vantrel
