// Inside the POSIX settings store: the text file a key is kept in, read
// and written. A key's file holds one "name=value" line per value and ends
// with the line "end", which our own writes always put last:
//
//   # Velmora Quillon settings
//   driver_sel=0
//   mode=-1
//   end
//
// Reading forgives hand edits: every "name=value" line counts wherever it
// stands (after "end" too, or with no "end" at all; blanks around the name
// and the value and a Windows line end are ignored), a later line of the
// same name wins, and lines that are not "name=value" are passed over.
// Names are visible ASCII without '='. Lines are read one at a time and
// what is kept is bounded, whatever the file's size: a line longer than
// kMaxLineBytes is passed over like any line that does not read, and at
// most kMaxValues names are kept (a later line of a name already kept
// still counts; a write keeps the values it stores whatever the limit).
// Only a file in which something stands and no line reads at all is
// damaged.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace platform::settings_file {

inline constexpr size_t kMaxLineBytes = 4096;
inline constexpr size_t kMaxValues = 4096;

using Values = std::vector<std::pair<std::string, std::string>>;

struct Contents {
    Values values;
    bool damaged = false;    // something stands in it and nothing reads
    size_t passedOver = 0;   // lines that do not read, or were past the limits
};

// Reads an open file to its end; with only, keeps that name's value alone
// (a read of one value, which no limit can hide). False on a read error
// (errno set).
bool read(std::FILE* file, Contents& contents, const std::string* only = nullptr);

// The file's text for values, in their order, with its heading and "end".
std::string text(const Values& values);

// Sets name to value: in its place when present, else at the end.
void set(Values& values, const std::string& name, const std::string& value);
const std::string* find(const Values& values, const std::string& name);

// A name a file can hold: visible ASCII, no '='.
bool validName(const std::string& name);

// A whole decimal 32-bit number, sign allowed, in any locale.
bool parseNumber(const std::string& text, int32_t& value);

}  // namespace platform::settings_file
