// The parameter file's reader on any bytes, read from a file of the fuzzer's own (never the
// fixed path a host's tool objects read).
#include <cstddef>
#include <cstdint>

#include "fuzz_files.h"
#include "interface/parameter_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = vantrel::fuzz::WriteScratch("parameters.txt", data, size);
    // The limit decides where reading stops; the values past it must stay untouched.
    int values[12];
    for (int& v : values) v = -7;
    const int limit = size ? data[0] % 11 : 10;
    const int stored = vantrel::ReadParameterFile(path, values, limit);
    if (stored < 0 || stored > limit) __builtin_trap();
    for (int i = limit; i < 12; ++i)
        if (values[i] != -7) __builtin_trap();
    return 0;
}
