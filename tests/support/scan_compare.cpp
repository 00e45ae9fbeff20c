// The two scanners side by side (see tests/support/scan_compare.h).
#include "tests/support/scan_compare.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/scan_text.h"

namespace test {

// Every %s directive has a width of 1023, so a word plus its terminator fits in ScanSlot::s.
const char* const kScanPatterns[] = {
    "%d %d %d %d", "%f %f %f %f %x %x", "%f", "%x %x %x %f %f %i", "%f %f %x", "%1023s %1023s",
    "%1023s %d %1023s %d", "%x %f %f %f %f %1023s", "%x %1023s", "%x  %f  %1023s  %d  %f", "%f %d %1023s", "%d",
    "%f %f %f", "%3d%2x%4f", "%*d %d", "%d,%d", "%5f%c", "%i %i %i", "%u %u", "%s%%%d", "%4s %c", "%lf %ld %lx",
    " %d ",
};
const size_t kScanPatternCount = sizeof kScanPatterns / sizeof kScanPatterns[0];

namespace {

// The pointers the pattern's directives want, in order, then nulls.
std::vector<void*> pointersFor(const char* pattern, std::array<ScanSlot, 8>& slots) {
    std::vector<void*> out;
    // Stops at 8 pointers, the number of slots and of arguments that scanOutcome passes.
    for (const char* p = pattern; *p && out.size() < slots.size(); ++p) {
        if (*p != '%') continue;
        // "%%" matches a literal and "%*" scans without storing, so neither takes a pointer; the
        // ++ moves p past the '%'.
        if (*++p == '%' || *p == '*') continue;
        while (*p >= '0' && *p <= '9') ++p;
        const bool isLong = *p == 'l';
        if (isLong) ++p;
        ScanSlot& slot = slots[out.size()];
        // 'd'/'i' take int, 'u'/'x' take unsigned, 'f' takes float, and with 'l' they take long or
        // double; anything else, such as 's' or 'c', gets the char buffer. For example,
        // "%3d%2x%4f" gives &slots[0].i, &slots[1].u and &slots[2].f.
        switch (*p) {
            case 'd':
            case 'i': out.push_back(isLong ? static_cast<void*>(&slot.l) : &slot.i); break;
            case 'u':
            case 'x': out.push_back(isLong ? static_cast<void*>(&slot.l) : &slot.u); break;
            case 'f': out.push_back(isLong ? static_cast<void*>(&slot.d) : &slot.f); break;
            default: out.push_back(slot.s); break;
        }
    }
    // Padded to 8 so p[0]..p[7] always exist; scanf ignores arguments beyond its directives.
    out.resize(slots.size(), nullptr);
    return out;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat"

ScanOutcome scanOutcome(ScanBy by, const char* pattern, const std::string& text, bool fromFile) {
    ScanOutcome o;
    // Both outcomes start from the same bytes, so only bytes a scanner writes can differ.
    std::memset(&o.slots, 0x5A, sizeof o.slots);
    std::vector<void*> p = pointersFor(pattern, o.slots);
    const bool ours = by == ScanBy::Ours;
    if (!fromFile) {
        o.count = ours ? scanText(text.c_str(), pattern, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7])
                       : std::sscanf(text.c_str(), pattern, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        return o;
    }
    std::FILE* file = std::tmpfile();
    if (!file) return o;
    std::fwrite(text.data(), 1, text.size(), file);
    // The scan must start at the start of the text just written.
    std::rewind(file);
    o.count = ours ? scanFile(file, pattern, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7])
                   : std::fscanf(file, pattern, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    // Records how far the scanner consumed the file, so differences in lookahead or pushback show.
    o.next = std::ftell(file);
    std::fclose(file);
    return o;
}

#pragma GCC diagnostic pop

bool sameScan(const ScanOutcome& a, const ScanOutcome& b) {
    // Whole slots are compared byte by byte, unwritten bytes included, which relies on the fill
    // above.
    return a.count == b.count && a.next == b.next && std::memcmp(&a.slots, &b.slots, sizeof a.slots) == 0;
}

}  // namespace test
