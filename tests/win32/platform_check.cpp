// The Windows side of the platform layer that the DLL's exports do not show: the user's number
// format, checked under Wine once per regional setting (run_wine.sh). Windows-only: in the Linux
// test binary the file is empty.
//   vantrel_win32_platform_check.exe EXPECTED_DECIMAL_POINT
#if defined(_WIN32)

#include <cstdio>
#include <cstring>
#include <sstream>

#include "it8/number_locale.h"
#include "support/platform.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strlen(argv[1]) != 1) {
        std::fprintf(stderr, "usage: %s EXPECTED_DECIMAL_POINT\n", argv[0]);
        return 2;
    }
    const char expected = argv[1][0];
    int failed = 0;
    if (vantrel::platform::UserDecimalPoint() != expected)
        failed = std::printf("FAILED: the decimal point of the regional settings\n");
    // Measurement files take the separator and never group digits.
    std::ostringstream text;
    text.imbue(vantrel::MeasurementNumberLocale());
    text << 1617.25;
    if (text.str() != std::string("1617") + expected + "25")
        failed = std::printf("FAILED: measurement numbers written as %s\n", text.str().c_str());
    std::printf("platform check (decimal point '%c'): %s\n", expected, failed ? "failed" : "passed");
    return failed ? 1 : 0;
}

#endif
