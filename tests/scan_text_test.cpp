// scanText and scanFile against the C library's sscanf and fscanf in the C
// locale: every pattern the effects and the spline reader use, and a few
// that reach the scanner's other corners, on inputs where the rules are
// easy to get wrong. Fields, counts and (for files) where the next read
// starts must all be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/scan_text.h"
#include "tests/support/scan_compare.h"

using namespace test;

namespace {

std::vector<std::string> inputs() {
    std::vector<std::string> in = {
        "", "   ", "\t\n 7", "1.5", "1,5", "-1.5e3", "1e", "1e+", "1ex", "1E-2x", ".5", ".", "-", "+", "+.5", "-.e5",
        "1.5.5", "1..5", "12abc", "0x1A", "0X", "0x", "0xg", "0x1p3", "0x.8", "0x1.8p", "0X1P-2 9", "0xp3", "0x.p1", "nan",
        "NAN(123)", "-nan", "-inf", "infinity", "infinit", "Inf x", "inx", "1e40", "-1e40", "1e-40", "1e-50",
        "1e99999", "-1e-99999", "0x1p200", "0x1p-200", "4294967296", "4294967297", "99999999999999999999",
        "-2147483649", "-1", "-0", "FFFFFFFF", "100000000", "-0x10", "010", "08", "09 5", "+7 -8", "1,2", "5 %6",
        "%7", "abcd e f", "12 x", "7 8 9 10 11 12 13", "001F1F1F 001F1F1F 001F1F1F 1.0 2.0 0",
        "3FFF0000 2FFF7F00 6FFFFF00 10.0 2.75 1", "3FFF0000 2FFF7F00 6FFFFF00 10,0 2,75 1",
        "120 0 ./data/etoile-donuts/camera_line_droit2.spl ", "-1.0 -1.0 800F0F80 ",
        "FF00FF00 ./data/champi/champiworld.3ds ", "a.jpg 16 b.jpg 32", "FFFFFFFF  2.5  paths.bspl  1  0.25",
        "1\n2\n0 0 0\n10 0 0\n",
    };
    in.push_back(std::string(400, '9'));
    in.push_back("0." + std::string(400, '0') + "1e-10");
    in.push_back(std::string(1100, 'w') + " 5");
    return in;
}

}  // namespace

TEST(ScanText, ReadsAsTheCLibraryDoesInTheCLocale) {
    for (size_t k = 0; k < kScanPatternCount; ++k) {
        const char* pattern = kScanPatterns[k];
        for (const std::string& text : inputs()) {
            for (bool fromFile : {false, true}) {
                SCOPED_TRACE(std::string("pattern \"") + pattern + "\", text \"" + text.substr(0, 60) + "\"" +
                             (fromFile ? " from a file" : ""));
                ScanOutcome ours = scanOutcome(ScanBy::Ours, pattern, text, fromFile);
                ScanOutcome theirs = scanOutcome(ScanBy::CLibrary, pattern, text, fromFile);
                EXPECT_EQ(ours.count, theirs.count);
                EXPECT_EQ(ours.next, theirs.next) << "the next read starts elsewhere";
                EXPECT_TRUE(sameScan(ours, theirs)) << "the fields differ";
            }
        }
    }
}

TEST(ScanText, ComparesNamesByAsciiLettersOnly) {
    EXPECT_TRUE(sameIgnoringAsciiCase("FX_WHITEFLASH", "fx_whiteflash"));
    EXPECT_TRUE(sameIgnoringAsciiCase("Kel_champi", "KEL_CHAMPI"));
    EXPECT_FALSE(sameIgnoringAsciiCase("fx_clear2", "fx_clear2tex"));
    EXPECT_FALSE(sameIgnoringAsciiCase("\xc4\xb1", "I"));  // dotless i is not I
    EXPECT_FALSE(sameIgnoringAsciiCase("a[", "A{"));       // only letters fold
}
