#pragma once
// What the fuzz targets share: a folder of their own for the files the code under test reads
// and writes, created once per process and removed when it ends, so that parallel fuzzing jobs
// and the replay tests never meet on a fixed name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace vantrel::fuzz {

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_Path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const char* name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

inline const ScratchDir& Scratch() {
    static const ScratchDir dir;
    return dir;
}

inline std::string WriteScratch(const char* name, const uint8_t* data, size_t size) {
    const std::string path = Scratch().File(name);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return path;
}

inline std::vector<uint8_t> ReadScratch(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vantrel::fuzz
