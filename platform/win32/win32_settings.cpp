// The settings store on Windows (platform/settings_store.h): the registry.
// The Product root is HKEY_CURRENT_USER, where a user's own choices belong
// and where a program may write without being run as administrator (under
// HKEY_LOCAL_MACHINE an ordinary user's writes fail, and the choices would
// be lost); the Classes root is the system's HKEY_CLASSES_ROOT, read only.
// Numbers are REG_DWORD values; a value of any other type does not read.
// Each value is stored at once, whole; a key's values are written one after
// the other.
#include <windows.h>

#include <vector>

#include "platform/settings_store.h"
#include "platform/win32/win32_text.h"

namespace platform {

namespace {

HKEY rootKey(SettingsRoot root) { return root == SettingsRoot::Classes ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER; }

// "HKEY_CURRENT_USER\Software\Velmora\Quillon: access denied"
std::string reason(SettingsRoot root, const std::string& key, LONG error) {
    std::string text = root == SettingsRoot::Classes ? "HKEY_CLASSES_ROOT\\" : "HKEY_CURRENT_USER\\";
    text += key + ": ";
    wchar_t* message = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, DWORD(error), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string said = n ? utf8Text(message, n) : "error " + std::to_string(error);
    LocalFree(message);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.')) said.pop_back();
    if (!said.empty() && said[0] >= 'A' && said[0] <= 'Z') said[0] = char(said[0] - 'A' + 'a');
    return text + said;
}

void say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

// Opens the key for reading: NoKey, Failed (with why), or Found with handle.
SettingsRead openForReading(SettingsRoot root, const std::string& key, HKEY& handle, std::string* why) {
    std::wstring path = wideText(key);
    if (path.empty()) {
        say(why, "no key named");
        return SettingsRead::Failed;
    }
    LONG r = RegOpenKeyExW(rootKey(root), path.c_str(), 0, KEY_READ, &handle);
    if (r == ERROR_FILE_NOT_FOUND || r == ERROR_PATH_NOT_FOUND) return SettingsRead::NoKey;
    if (r != ERROR_SUCCESS) {
        say(why, reason(root, key, r));
        return SettingsRead::Failed;
    }
    return SettingsRead::Found;
}

}  // namespace

SettingsRead readSettingNumber(SettingsRoot root, const std::string& key, const std::string& name, int32_t& value,
                               std::string* why) {
    HKEY handle = nullptr;
    SettingsRead opened = openForReading(root, key, handle, why);
    if (opened != SettingsRead::Found) return opened;
    DWORD type = 0, data = 0, size = sizeof data;
    LONG r = RegQueryValueExW(handle, wideText(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(handle);
    if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) return SettingsRead::Absent;
    value = int32_t(data);
    return SettingsRead::Found;
}

SettingsRead readSettingText(SettingsRoot root, const std::string& key, const std::string& name, std::string& value,
                             std::string* why) {
    HKEY handle = nullptr;
    SettingsRead opened = openForReading(root, key, handle, why);
    if (opened != SettingsRead::Found) return opened;
    std::wstring valueName = wideText(name);
    const wchar_t* n = valueName.empty() ? nullptr : valueName.c_str();
    DWORD type = 0, size = 0;
    bool ok = RegQueryValueExW(handle, n, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    ok = ok && RegQueryValueExW(handle, n, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
                   ERROR_SUCCESS;
    RegCloseKey(handle);
    if (!ok) return SettingsRead::Absent;
    size_t length = 0;
    while (length < buffer.size() && buffer[length]) ++length;  // stored with or without its terminator
    value = utf8Text(buffer.data(), length);
    return SettingsRead::Found;
}

bool writeSettingNumbers(SettingsRoot root, const std::string& key, const std::vector<NamedNumber>& values,
                         std::string* why, std::string* note) {
    if (note) note->clear();
    if (root != SettingsRoot::Product) {
        say(why, "the system's table of programs is not ours to write");
        return false;
    }
    HKEY handle = nullptr;
    std::wstring path = wideText(key);
    LONG r = path.empty() ? LONG(ERROR_INVALID_PARAMETER)
                          : RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                            KEY_WRITE, nullptr, &handle, nullptr);
    for (size_t i = 0; r == ERROR_SUCCESS && i < values.size(); ++i) {
        DWORD data = DWORD(values[i].value);
        r = RegSetValueExW(handle, wideText(values[i].name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                           sizeof data);
    }
    if (handle) RegCloseKey(handle);
    if (r != ERROR_SUCCESS) {
        say(why, reason(root, key, r));
        return false;
    }
    return true;
}

// The key is made as a write of no values makes it.
bool createSettingsKey(SettingsRoot root, const std::string& key, std::string* why) {
    return writeSettingNumbers(root, key, {}, why, nullptr);
}

}  // namespace platform
