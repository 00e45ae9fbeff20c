// The settings file's text, read line by line and written whole
// (platform/posix/settings_file.h). Standard library only.
#include "platform/posix/settings_file.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace platform::settings_file {

namespace {

// Written first by text; when read back it is a comment line.
const char* const kHeading = "# Velmora Quillon settings";
const char* const kEndLine = "end";

// Strips spaces, tabs and carriage returns at both ends, so "  mode = -1\r" gives "mode = -1";
// blank text gives empty.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// What one line makes of the contents; a line past the length limit comes
// here empty with tooLong set.
struct Reader {
    Contents& contents;
    const std::string* only;
    // Set by any comment, "end" or well-named line; read uses it to tell a damaged file from one
    // that only has some bad lines.
    bool anyRead = false;

    void take(const std::string& raw, bool tooLong) {
        if (tooLong) {
            ++contents.passedOver;
            return;
        }
        const std::string line = trimmed(raw);
        if (line.empty()) return;
        // Comment and end lines store nothing but count as read, so a file with just the heading
        // and "end" is not damaged.
        if (line[0] == '#' || line == kEndLine) {
            anyRead = true;
            return;
        }
        const size_t eq = line.find('=');
        // A line with no '=' gets an empty name, which validName refuses, so eq is never npos past
        // this check.
        const std::string name = eq == std::string::npos ? std::string() : trimmed(line.substr(0, eq));
        if (!validName(name)) {
            ++contents.passedOver;
            return;
        }
        anyRead = true;
        // With only, other valid names still mark the file as read but are not stored, so the
        // value limit cannot hide the wanted name.
        if (only && name != *only) return;
        // Past kMaxValues a new name is passed over, while a later line of a name already kept
        // still replaces its value.
        if (contents.values.size() >= kMaxValues && !find(contents.values, name)) {
            ++contents.passedOver;
            return;
        }
        set(contents.values, name, trimmed(line.substr(eq + 1)));
    }
};

}  // namespace

bool read(std::FILE* file, Contents& contents, const std::string* only) {
    contents = Contents{};
    Reader reader{contents, only};
    std::string line;
    bool tooLong = false;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        size_t at = 0;
        while (at < n) {
            const void* found = std::memchr(chunk + at, '\n', n - at);
            const size_t end = found ? size_t(static_cast<const char*>(found) - chunk) : n;
            if (!tooLong) {
                // Once a line would pass kMaxLineBytes its bytes are dropped and freed and the
                // rest up to its newline is skipped; a 5000-byte line reaches take empty with
                // tooLong set.
                if (line.size() + (end - at) > kMaxLineBytes) {
                    tooLong = true;
                    line.clear();
                    line.shrink_to_fit();
                } else {
                    line.append(chunk + at, end - at);
                }
            }
            at = end;
            if (found) {
                reader.take(line, tooLong);
                line.clear();
                tooLong = false;
                ++at;
            }
        }
    }
    if (std::ferror(file)) return false;
    if (!line.empty() || tooLong) reader.take(line, tooLong);  // a last line without its line end
    // An empty file, or one of blank lines only, passes nothing over and so is not damaged.
    contents.damaged = !reader.anyRead && contents.passedOver > 0;
    if (contents.damaged) contents.values.clear();
    return true;
}

std::string text(const Values& values) {
    std::string out = kHeading;
    out += '\n';
    for (const auto& [name, value] : values) out += name + "=" + value + "\n";
    out += kEndLine;
    out += '\n';
    return out;
}

// A linear search that keeps insertion order, which text writes out unchanged.
void set(Values& values, const std::string& name, const std::string& value) {
    for (auto& [n, v] : values) {
        if (n == name) {
            v = value;
            return;
        }
    }
    values.emplace_back(name, value);
}

const std::string* find(const Values& values, const std::string& name) {
    for (const auto& [n, v] : values)
        if (n == name) return &v;
    return nullptr;
}

bool validName(const std::string& name) {
    if (name.empty()) return false;
    for (char ch : name)
        if (ch < 0x21 || ch > 0x7e || ch == '=') return false;
    return true;
}

bool parseNumber(const std::string& text, int32_t& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes no leading '+', so one is skipped unless it stands alone or comes before
    // '-', keeping "+" and "+-5" invalid.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    int32_t parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed, 10);
    // Overflow such as "2147483648" gives a range error and "12a" leaves end short of last; both
    // fail with value unchanged.
    if (error != std::errc() || end != last || first == last) return false;
    value = parsed;
    return true;
}

}  // namespace platform::settings_file
