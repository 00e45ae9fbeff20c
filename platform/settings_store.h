// The settings store: what programs keep between their starts, under keys
// named like "Software\Velmora\Quillon" (components separated by '\').
// The product's own settings are named 32-bit numbers under its key; the
// system's table of programs for kinds of addresses (the Classes root) is
// read as texts. The kernel's Os reads and writes them (kernel/settings.cpp).
//
// POSIX (platform/posix/posix_settings.cpp): a key is a small text file of
// "name=value" lines in the user's configuration folder. The product's key
// is $XDG_CONFIG_HOME/Velmora/Quillon.conf; any other key is a file below
// Velmora/Product/ or Velmora/Classes/ ("a\b" -> "a/b.conf"). The format,
// its forgiving reading of hand edits and its limits are described there.
// A Windows backend keeps the numbers as 32-bit values of the user's
// registry key of that name and reads the Classes root from the system's.
//
// Reads never block, whatever lies where a key should be: a FIFO, a folder
// or a device is refused at once with a reason. A write stores all of its
// values in one step; writes of other programs at the same time come
// before or after it, never between.
//
// Failures come back with a reason fit to follow "settings: " in the log,
// naming the key's file or place ("/home/v/.config/Velmora/Quillon.conf:
// is a FIFO, not a file"). Main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class SettingsRoot : uint8_t {
    Product,  // the user's own settings of programs
    Classes,  // the programs the system opens kinds of files and addresses with
};

enum class SettingsRead : uint8_t {
    Found,   // the value is there (and, for a number, reads as one)
    Absent,  // the key is there, the value is not or does not read
    NoKey,   // the key does not exist yet
    Failed,  // the key cannot be read: *why says why
};

struct NamedNumber {
    std::string name;
    int32_t value = 0;
};

// Reads the number name of key.
SettingsRead readSettingNumber(SettingsRoot root, const std::string& key, const std::string& name, int32_t& value,
                               std::string* why = nullptr);

// Reads the text name of key; an empty name reads the key's default value.
SettingsRead readSettingText(SettingsRoot root, const std::string& key, const std::string& name, std::string& value,
                             std::string* why = nullptr);

// Stores every value under key in one step, creating the key when it is
// missing; the key's other values stay as they are. False with *why when
// nothing was stored. *note, when given, receives a line for the log about
// something done on the way that the user should hear of (a damaged key,
// in which nothing read, was set aside), or is left empty.
bool writeSettingNumbers(SettingsRoot root, const std::string& key, const std::vector<NamedNumber>& values,
                         std::string* why = nullptr, std::string* note = nullptr);

// Creates key, empty, when it does not exist. False with *why when it
// cannot be made.
bool createSettingsKey(SettingsRoot root, const std::string& key, std::string* why = nullptr);

}  // namespace platform
