// Fuzzes scanText and scanFile against the C library's sscanf and fscanf in
// the C locale: the first byte picks a pattern (the effects' own and a few
// more), the rest is the text. Any difference in the count, a field or
// where a file read stops is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/scan_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1100) return 0;  // a word fits its slot
    const char* pattern = test::kScanPatterns[data[0] % test::kScanPatternCount];
    // The text ends at its first zero byte for sscanf; the file holds it all.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string asText = text.substr(0, text.find('\0'));
    using test::ScanBy;
    if (!test::sameScan(test::scanOutcome(ScanBy::Ours, pattern, asText, false),
                        test::scanOutcome(ScanBy::CLibrary, pattern, asText, false)))
        std::abort();
    if (!test::sameScan(test::scanOutcome(ScanBy::Ours, pattern, text, true),
                        test::scanOutcome(ScanBy::CLibrary, pattern, text, true)))
        std::abort();
    return 0;
}
