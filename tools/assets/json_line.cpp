// JsonLine: the small JSON writer of quillon-assets' reports.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tools/assets/commands.h"

std::string JsonLine::quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

std::string JsonLine::number(double value) {
    // JSON has no NaN or infinity, so these become null.
    if (!std::isfinite(value)) return "null";
    // JSON's dot whatever the locale: "%.9g" by std::to_chars.
    char text[32];
    // Writes at most 9 significant digits in general format: 0.1 gives "0.1" and 1e20 gives
    // "1e+20".
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9).ptr);
}

void JsonLine::key(const char* name) {
    // Puts a comma before every key except the first.
    if (!body_.empty()) body_ += ',';
    body_ += quote(name) + ':';
}

JsonLine& JsonLine::field(const char* name, const std::string& text) {
    key(name);
    body_ += quote(text);
    return *this;
}

JsonLine& JsonLine::field(const char* name, int64_t value) {
    key(name);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::field(const char* name, double value) {
    key(name);
    body_ += number(value);
    return *this;
}

// The text is appended unchecked, so the caller must pass valid JSON.
JsonLine& JsonLine::raw(const char* name, const std::string& json) {
    key(name);
    body_ += json;
    return *this;
}
