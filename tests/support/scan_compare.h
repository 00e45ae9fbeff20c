// scanText and scanFile (kernel/scan_text.h) beside the C library's sscanf
// and fscanf on the same pattern and text, for the tests and the fuzz
// target that hold them to be the same in the C locale.
//
//   ScanOutcome ours = scanOutcome(ScanBy::Ours, "%f %d", "1.5 2", false);
//   ScanOutcome theirs = scanOutcome(ScanBy::CLibrary, "%f %d", "1.5 2", false);
//   sameScan(ours, theirs);  // count, fields and where a file read stops
#pragma once
#include <array>
#include <string>

namespace test {

// The effects' parameter patterns, the text spline reader's, and a few that
// reach the scanner's other corners (widths, skipped fields, literals,
// long and double).
extern const char* const kScanPatterns[];
extern const size_t kScanPatternCount;

// One place per directive, wide enough for a 1100-character word.
struct ScanSlot {
    int i;
    unsigned u;
    long l;
    float f;
    double d;
    char s[1200];
};

struct ScanOutcome {
    int count = 0;
    long next = 0;  // where a file read leaves the file
    std::array<ScanSlot, 8> slots;  // filled with the same bytes before either scanner runs
};

enum class ScanBy { Ours, CLibrary };

// From text, or (fromFile) from a temporary file holding text.
ScanOutcome scanOutcome(ScanBy by, const char* pattern, const std::string& text, bool fromFile);
bool sameScan(const ScanOutcome& a, const ScanOutcome& b);

}  // namespace test
