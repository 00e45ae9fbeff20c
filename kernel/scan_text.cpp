// Fields read from text as the C library's scanf reads them in the C locale
// (see kernel/scan_text.h). The characters a field takes are gathered by
// the same rules as the GNU C library's scanner (which decides where a
// number ends, and so where the next field starts); the number itself is
// converted by std::from_chars, which knows no locale.
#include "kernel/scan_text.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Below every byte value get can return, so end of input never compares equal to a character.
constexpr int kEnd = -1;

// The six characters isspace accepts in the C locale, tested directly so that no locale setting
// changes the result.
bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isHexDigit(int c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// ASCII-only lowercasing, unaffected by locale; other bytes pass through unchanged.
int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Where the characters come from: one may be given back after each get.
class Source {
public:
    virtual ~Source() = default;
    virtual int get() = 0;  // a byte 0..255, or kEnd
    virtual void unget(int c) = 0;  // c is what get returned last; kEnd gives back nothing
};

class TextSource : public Source {
public:
    // A null text reads as empty input. unget steps back one character, which returns at_ to the
    // byte get just returned.
    explicit TextSource(const char* text) : at_(text ? text : "") {}
    int get() override { return *at_ == '\0' ? kEnd : static_cast<unsigned char>(*at_++); }
    void unget(int c) override {
        if (c != kEnd) --at_;
    }

private:
    const char* at_;
};

class FileSource : public Source {
public:
    explicit FileSource(std::FILE* file) : file_(file) {}
    // EOF becomes kEnd, and ungetc pushes back the single character the standard guarantees, which
    // is all the scanner ever needs.
    int get() override {
        int c = std::getc(file_);
        return c == EOF ? kEnd : c;
    }
    void unget(int c) override {
        if (c != kEnd) std::ungetc(c, file_);
    }

private:
    std::FILE* file_;
};

// Stored: the field matched (kept or suppressed). Mismatch: the input did not fit. Ended: the
// input ran out before the field's first character.
enum class Field { Stored, Mismatch, Ended };

// A directive's width: characters it may still take; -1 for no limit.
struct Width {
    int left = -1;
    // take never goes below 0 and leaves -1 as it is, so an unlimited width stays open forever.
    bool open() const { return left != 0; }
    void take() {
        if (left > 0) --left;
    }
};

// Roughly the decimal (or, for hex, binary) exponent of a number's leading
// digit: enough to tell a number too large for any type from one too small.
long orderOf(const std::string& digits, bool hex) {
    // Example "123.4e2": '1' sets the order to 1, '2' and '3' raise it to 3, and the digit after
    // the dot is not counted; the exponent 2 then gives 5. "0.001" gives -3.
    long order = 0;
    bool seenNonZero = false, afterDot = false;
    size_t i = 0;
    const char expChar = hex ? 'p' : 'e';
    for (; i < digits.size() && lower(digits[i]) != expChar; ++i) {
        if (digits[i] == '.') {
            afterDot = true;
        } else if (!seenNonZero) {
            if (digits[i] != '0') seenNonZero = true;
            if (afterDot) order -= 1;
            if (seenNonZero && !afterDot) order = 1;
        } else if (!afterDot) {
            ++order;
        }
    }
    if (hex) order *= 4;
    long exponent = 0;
    // A '+' is skipped because integer from_chars accepts only '-'. An exponent too large for long
    // becomes ±1000000, which keeps the sign of the result right.
    if (i + 1 < digits.size()) {
        std::from_chars_result r = std::from_chars(digits.data() + i + 1 + (digits[i + 1] == '+'),
                                                   digits.data() + digits.size(), exponent);
        if (r.ec == std::errc::result_out_of_range) exponent = digits[i + 1] == '-' ? -1000000 : 1000000;
    }
    return order + exponent;
}

// The value strtod gives for digits (no sign, no "0x"): its longest prefix
// that is a number; false when none is.
template <typename Real>
bool convert(const std::string& digits, bool hex, Real& value) {
    // from_chars leaves value unchanged when it reports out of range, hence the retries below.
    // Digits reach here without a sign, since real applies it afterwards.
    const char* first = digits.data();
    const char* last = first + digits.size();
    const std::chars_format format = hex ? std::chars_format::hex : std::chars_format::general;
    std::from_chars_result r = std::from_chars(first, last, value, format);
    if (r.ec == std::errc()) return true;
    if (r.ec == std::errc::invalid_argument) return false;
    // Out of range: what the C library gives, infinity or the nearest
    // number (0 or a subnormal) of the type.
    double wide = 0.0;
    if (std::from_chars(first, last, wide, format).ec == std::errc()) {
        // Beyond the type's largest number is out of its range for a cast.
        value = std::fabs(wide) > double(std::numeric_limits<Real>::max()) ? std::numeric_limits<Real>::infinity()
                                                                            : Real(wide);
        return true;
    }
    // Only a number beyond even double's range reaches here: "1e400" has order 401 and gives
    // infinity, "1e-400" has order -399 and gives 0.
    value = orderOf(digits, hex) > 0 ? std::numeric_limits<Real>::infinity() : Real(0);
    return true;
}

class Scanner {
public:
    explicit Scanner(Source& in) : in_(in) {}

    int scan(const char* pattern, va_list args);

private:
    // Reads up to the first non-blank and gives that one back, so a single unget per get is always
    // enough.
    void skipBlanks() {
        int c;
        do c = in_.get();
        while (isBlank(c));
        in_.unget(c);
    }
    Field integer(int base, bool isSigned, bool isLong, void* out, Width width);
    template <typename Real>
    Field real(Real* out, Width width);
    Field word(char* out, Width width);
    Field characters(char* out, Width width);

    Source& in_;
};

Field Scanner::integer(int base, bool isSigned, bool isLong, void* out, Width width) {
    // Example for %i: "0x1F" switches to base 16, drops the x and reads "01F", giving 31; "017"
    // switches to octal, giving 15. For %d, "0x1F" reads 0 and leaves x unread.
    std::string text;
    int c = in_.get();
    if (c == kEnd) return Field::Ended;
    if (c == '-' || c == '+') {
        text += char(c);
        width.take();
        c = in_.get();
    }
    if (width.open() && c == '0') {
        width.take();
        text += '0';
        c = in_.get();
        if (width.open() && lower(c) == 'x') {
            if (base == 0) base = 16;
            // The x is consumed only in base 16; in base 8 or 10 it stays unread and stops the
            // digits after the 0.
            if (base == 16) {
                width.take();
                c = in_.get();
            }
        } else if (base == 0) {
            base = 8;
        }
    }
    if (base == 0) base = 10;
    while (c != kEnd && width.open()) {
        // In hex any hex digit continues the number; otherwise a decimal digit at or above the
        // base ends it, so octal stops at 8 and 9.
        if (base == 16 ? !isHexDigit(c) : !isDigit(c) || c - '0' >= base) break;
        text += char(c);
        width.take();
        c = in_.get();
    }
    in_.unget(c);
    const bool negative = !text.empty() && text[0] == '-';
    const size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A lone sign, or no digit at all, is a mismatch even though the sign has already been
    // consumed.
    if (text.size() == start) return Field::Mismatch;

    // As strtol and strtoul: too large is held at the type's end; strtoul
    // negates in its own type.
    uint64_t magnitude = 0;
    // from_chars accepts no sign, so only the digits are parsed, starting after any sign.
    const std::from_chars_result r = std::from_chars(text.data() + start, text.data() + text.size(), magnitude, base);
    const bool tooLarge = r.ec == std::errc::result_out_of_range;
    long value;
    if (isSigned) {
        constexpr uint64_t kMax = uint64_t(std::numeric_limits<long>::max());
        // A magnitude one past long's maximum is exactly long's minimum; anything larger is held
        // at the minimum, as strtol does.
        if (negative) value = tooLarge || magnitude > kMax + 1 ? std::numeric_limits<long>::min() : long(0 - magnitude);
        else value = tooLarge || magnitude > kMax ? std::numeric_limits<long>::max() : long(magnitude);
    } else {
        unsigned long u = tooLarge ? std::numeric_limits<unsigned long>::max() : (unsigned long)magnitude;
        // As strtoul: "-1" read by %u gives the largest unsigned long.
        if (negative && !tooLarge) u = 0 - u;
        value = long(u);
    }
    if (out) {
        if (isLong) *static_cast<long*>(out) = value;
        else if (isSigned) *static_cast<int*>(out) = int(value);
        else *static_cast<unsigned*>(out) = unsigned((unsigned long)value);
    }
    return Field::Stored;
}

template <typename Real>
Field Scanner::real(Real* out, Width width) {
    std::string text;
    int c = in_.get();
    // The first character counts against the width even before the end check, so a width of 1
    // leaves no room after a sign.
    width.take();
    if (c == kEnd) return Field::Ended;
    bool sign = false;
    if (c == '-' || c == '+') {
        sign = true;
        text += char(c);
        if (!width.open() || (c = in_.get()) == kEnd) return Field::Mismatch;
        width.take();
    }
    // "nan", "inf" and "infinity", in any case; a word that only begins
    // like them does not match.
    auto expect = [&](const char* rest) {
        for (; *rest; ++rest) {
            if (!width.open() || (c = in_.get()) == kEnd || lower(c) != *rest) return false;
            width.take();
            text += char(c);
        }
        return true;
    };
    // text is non-empty whenever sign is set, so reading text[0] is in range here.
    const bool negative = sign && text[0] == '-';
    if (lower(c) == 'n' || lower(c) == 'i') {
        const bool nan = lower(c) == 'n';
        text += char(c);
        if (!expect(nan ? "an" : "nf")) return Field::Mismatch;
        // One character after "inf" is peeked. An 'i' commits to "infinity", so "info" reads
        // infinity and leaves 'o', while "infinite" fails at 'e' and mismatches.
        if (!nan && width.open() && (c = in_.get()) != kEnd) {
            if (lower(c) == 'i') {
                width.take();
                text += char(c);
                if (!expect("nity")) return Field::Mismatch;
            } else {
                in_.unget(c);
            }
        }
        Real value = nan ? std::numeric_limits<Real>::quiet_NaN() : std::numeric_limits<Real>::infinity();
        if (out) *out = negative ? -value : value;
        return Field::Stored;
    }

    bool hex = false, gotDigit = false, gotDot = false, gotExponent = false;
    char expChar = 'e';
    // A leading 0 counts as a digit unless an x follows; then hex mode starts, the exponent letter
    // becomes 'p', and gotDigit stays false until a hex digit is seen.
    if (width.open() && c == '0') {
        text += char(c);
        c = in_.get();
        width.take();
        if (width.open() && lower(c) == 'x') {
            text += char(c);
            hex = true;
            expChar = 'p';
            c = in_.get();
            width.take();
        } else {
            gotDigit = true;
        }
    }
    for (;;) {
        // Hex digits are taken only before the exponent; decimal digits are taken anywhere.
        if (isDigit(c) || (!gotExponent && hex && isHexDigit(c))) {
            text += char(c);
            gotDigit = true;
        } else if (gotExponent && lower(text.back()) == expChar && (c == '-' || c == '+')) {
            text += char(c);
        } else if (gotDigit && !gotExponent && lower(c) == expChar) {
            text += expChar;
            // Setting gotDot with the exponent keeps a later '.' out of the exponent.
            gotExponent = gotDot = true;
        } else if (!gotDot && c == '.') {
            text += '.';
            gotDot = true;
        } else {
            in_.unget(c);
            break;
        }
        // When the width runs out, no character is read beyond it, so nothing needs to be given
        // back.
        if (!width.open() || (c = in_.get()) == kEnd) break;
        width.take();
    }
    // convert expects neither a sign nor "0x", so both are cut off; the sign is applied
    // afterwards.
    const size_t start = size_t(sign) + (hex ? 2 : 0);
    if (text.size() == start) return Field::Mismatch;
    Real value = 0;
    // A "0x" with no number after it reads as the 0 before it.
    if (!convert(text.substr(start), hex, value) && !hex) return Field::Mismatch;
    if (out) *out = negative ? -value : value;
    return Field::Stored;
}

Field Scanner::word(char* out, Width width) {
    // %s: scan has already skipped leading blanks, so the word runs to the next blank, the width
    // or the end, and a NUL follows. With width n the buffer needs n+1 bytes.
    int c = in_.get();
    if (c == kEnd) return Field::Ended;
    do {
        if (isBlank(c)) {
            in_.unget(c);
            break;
        }
        if (out) *out++ = char(c);
        width.take();
    } while (width.open() && (c = in_.get()) != kEnd);
    if (out) *out = '\0';
    return Field::Stored;
}

Field Scanner::characters(char* out, Width width) {
    // %c defaults to one character and writes no terminator. If the input ends partway, the field
    // still counts as stored, with fewer characters written.
    if (width.left < 0) width.left = 1;
    int c = in_.get();
    if (c == kEnd) return Field::Ended;
    do {
        if (out) *out++ = char(c);
        width.take();
    } while (width.open() && (c = in_.get()) != kEnd);
    return Field::Stored;
}

int Scanner::scan(const char* pattern, va_list args) {
    // Returns the number of fields kept, -1 when the input ends before the first one, or the count
    // so far on a mismatch.
    int stored = 0;
    bool skip = false;  // a blank in the pattern: blanks are skipped before what follows
    auto ended = [&] { return stored == 0 ? -1 : stored; };
    for (const char* p = pattern; *p;) {
        // A literal character must match exactly. "%%" matches one '%', after skipping blanks as
        // scanf does.
        if (*p != '%' || p[1] == '%') {
            const char want = *p;
            p += want == '%' ? 2 : 1;
            // A run of pattern blanks only sets skip; the skipping happens before the next
            // directive, or at the pattern's end.
            if (isBlank(want)) {
                skip = true;
                continue;
            }
            if (skip || want == '%') skipBlanks();
            skip = false;
            const int c = in_.get();
            if (c == kEnd) return ended();
            if (c != want) {
                in_.unget(c);
                return stored;
            }
            continue;
        }
        ++p;
        const bool keep = *p != '*';
        if (!keep) ++p;
        Width width;
        if (isDigit(*p)) {
            width.left = 0;
            while (isDigit(*p)) width.left = width.left * 10 + (*p++ - '0');
            // An explicit width of 0, as in "%0d", is treated as no limit.
            if (width.left == 0) width.left = -1;
        }
        // 'l' is the only length modifier. With d, i, u or x it stores a long; with the float
        // letters it means double; without it they store float.
        const bool isLong = *p == 'l';
        if (isLong) ++p;
        const char conversion = *p++;
        // Every conversion but %c skips leading blanks; %c does so only when the pattern had a
        // blank before it.
        if (skip || conversion != 'c') skipBlanks();
        skip = false;
        // Where an integer goes: int, unsigned or long (either sign).
        auto integerOut = [&](bool isSigned) -> void* {
            // A field suppressed with '*' takes no argument, so the pointers that follow stay
            // lined up with their directives.
            if (!keep) return nullptr;
            if (isLong) return va_arg(args, long*);
            if (isSigned) return va_arg(args, int*);
            return va_arg(args, unsigned*);
        };
        Field field;
        switch (conversion) {
            case 'd': field = integer(10, true, isLong, integerOut(true), width); break;
            case 'i': field = integer(0, true, isLong, integerOut(true), width); break;
            case 'u': field = integer(10, false, isLong, integerOut(false), width); break;
            case 'x':
            case 'X': field = integer(16, false, isLong, integerOut(false), width); break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (isLong) field = real(keep ? va_arg(args, double*) : static_cast<double*>(nullptr), width);
                else field = real(keep ? va_arg(args, float*) : static_cast<float*>(nullptr), width);
                break;
            case 's': field = word(keep ? va_arg(args, char*) : nullptr, width); break;
            case 'c': field = characters(keep ? va_arg(args, char*) : nullptr, width); break;
            // An unknown conversion letter stops the scan with the count so far.
            default: return stored;
        }
        if (field == Field::Ended) return ended();
        if (field == Field::Mismatch) return stored;
        if (keep) ++stored;
    }
    // A trailing pattern blank consumes the input's trailing blanks, which moves the file position
    // past them in scanFile.
    if (skip) skipBlanks();
    return stored;
}

}  // namespace

int scanText(const char* text, const char* pattern, ...) {
    TextSource source(text);
    Scanner scanner(source);
    va_list args;
    va_start(args, pattern);
    // A null text or pattern reads as empty; an empty pattern returns 0.
    int stored = scanner.scan(pattern ? pattern : "", args);
    va_end(args);
    return stored;
}

int scanFile(std::FILE* file, const char* pattern, ...) {
    // A null file reports -1 as if the input had ended. Otherwise the file's position advances
    // past every character read, less the one pushed back.
    if (!file) return -1;
    FileSource source(file);
    Scanner scanner(source);
    va_list args;
    va_start(args, pattern);
    int stored = scanner.scan(pattern ? pattern : "", args);
    va_end(args);
    return stored;
}

bool sameIgnoringAsciiCase(const char* a, const char* b) {
    // Two nulls are equal; a null and a text are not. Example: "Data" equals "dATA", but "ab"
    // differs from "abc" where the terminator meets 'c'.
    if (!a || !b) return a == b;
    for (;; ++a, ++b) {
        if (asciiLower(*a) != asciiLower(*b)) return false;
        if (*a == '\0') return true;
    }
}
