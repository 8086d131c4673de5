#pragma once
// Writes that fail half-way, even for root: `run` goes in a child process whose files cannot grow
// beyond `limit` bytes (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past it fails with
// EFBIG instead of killing the child), as a full disk would stop it.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace vantrel::test {

// The low byte of what `run` returns in the child (-1 comes back as 255); -1 when the child did
// not end normally.
template <typename Run>
int WithFileSizeLimit(rlim_t limit, Run run) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit cap{limit, limit};
        signal(SIGXFSZ, SIG_IGN);
        _exit(setrlimit(RLIMIT_FSIZE, &cap) == 0 ? static_cast<unsigned char>(run()) : 254);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Bytes as a failure message can show them: their size and a hash.
inline std::string Digest(const std::string& bytes) {
    return std::to_string(bytes.size()) + " bytes #" + std::to_string(std::hash<std::string>{}(bytes));
}

// Every name in a folder (not below it) with the digest of its bytes; links and folders stand in
// by a mark.
inline std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string& digest = files[entry.path().filename().string()];
        if (!std::filesystem::is_regular_file(entry.symlink_status())) {
            digest = "(not a regular file)";
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        digest = Digest(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
}

}  // namespace vantrel::test
