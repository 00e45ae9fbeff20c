// scanText and scanFile against the C library's sscanf and fscanf in the C
// locale: every pattern the effects and the spline reader use, and a few
// that reach the scanner's other corners, on inputs where the rules are
// easy to get wrong. Fields, counts and (for files) where the next read
// starts must all be the same.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/scan_text.h"

namespace {

// One place per directive, wide enough for a 1023-character word. Both
// scanners see the same bytes beforehand, so a field left alone must stay
// alone in both.
struct Slot {
    int i;
    unsigned u;
    long l;
    float f;
    double d;
    char s[1200];
};
using Slots = std::array<Slot, 8>;

// The pointers the pattern's directives want, in order.
std::vector<void*> pointersFor(const char* pattern, Slots& slots) {
    std::vector<void*> out;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') continue;
        if (*++p == '%') continue;
        if (*p == '*') continue;
        while (*p >= '0' && *p <= '9') ++p;
        const bool isLong = *p == 'l';
        if (isLong) ++p;
        Slot& slot = slots[out.size()];
        switch (*p) {
            case 'd':
            case 'i': out.push_back(isLong ? (void*)&slot.l : (void*)&slot.i); break;
            case 'u':
            case 'x': out.push_back(isLong ? (void*)&slot.l : (void*)&slot.u); break;
            case 'f': out.push_back(isLong ? (void*)&slot.d : (void*)&slot.f); break;
            default: out.push_back(slot.s); break;
        }
    }
    out.resize(slots.size(), nullptr);
    return out;
}

struct Outcome {
    int count = 0;
    long next = 0;  // where a file read leaves the file
    Slots slots;
};

template <typename Call>
Outcome run(const char* pattern, Call call) {
    Outcome o;
    std::memset(&o.slots, 0x5A, sizeof o.slots);
    std::vector<void*> p = pointersFor(pattern, o.slots);
    o.count = call(p);
    return o;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat"

Outcome fromText(bool ours, const char* pattern, const std::string& text) {
    return run(pattern, [&](std::vector<void*>& p) {
        return ours ? scanText(text.c_str(), pattern, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7])
                    : std::sscanf(text.c_str(), pattern, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    });
}

Outcome fromFile(bool ours, const char* pattern, const std::string& text) {
    std::FILE* file = std::tmpfile();
    std::fputs(text.c_str(), file);
    std::rewind(file);
    long next = 0;
    Outcome o = run(pattern, [&](std::vector<void*>& p) {
        int n = ours ? scanFile(file, pattern, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7])
                     : std::fscanf(file, pattern, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        next = std::ftell(file);
        return n;
    });
    o.next = next;
    std::fclose(file);
    return o;
}

#pragma GCC diagnostic pop

const char* const kPatterns[] = {
    // The effects' parameter strings and the text spline reader.
    "%d %d %d %d", "%f %f %f %f %x %x", "%f", "%x %x %x %f %f %i", "%f %f %x", "%1023s %1023s",
    "%1023s %d %1023s %d", "%x %f %f %f %f %1023s", "%x %1023s", "%x  %f  %1023s  %d  %f", "%f %d %1023s", "%d",
    "%f %f %f",
    // Widths, skipped fields, literals, long and double.
    "%3d%2x%4f", "%*d %d", "%d,%d", "%5f%c", "%i %i %i", "%u %u", "%s%%%d", "%4s %c", "%lf %ld %lx", " %d ",
};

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
    for (const char* pattern : kPatterns) {
        for (const std::string& text : inputs()) {
            SCOPED_TRACE(std::string("pattern \"") + pattern + "\", text \"" + text.substr(0, 60) + "\"");
            Outcome ours = fromText(true, pattern, text);
            Outcome theirs = fromText(false, pattern, text);
            EXPECT_EQ(ours.count, theirs.count);
            EXPECT_EQ(std::memcmp(&ours.slots, &theirs.slots, sizeof ours.slots), 0) << "the fields differ";

            ours = fromFile(true, pattern, text);
            theirs = fromFile(false, pattern, text);
            EXPECT_EQ(ours.count, theirs.count);
            EXPECT_EQ(ours.next, theirs.next) << "the next read starts elsewhere";
            EXPECT_EQ(std::memcmp(&ours.slots, &theirs.slots, sizeof ours.slots), 0) << "the fields differ";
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
