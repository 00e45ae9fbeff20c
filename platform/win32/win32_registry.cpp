// platform/win32/win32_registry.h on the registry's own calls.
#include "platform/win32/win32_registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/win32_text.h"

namespace platform {

namespace {

// A null pointer becomes empty text, so callers only need to test for emptiness.
std::wstring wideOf(const char* text) { return wideText(text ? text : ""); }

// Opens the key under HKEY_CURRENT_USER, creating it when missing.
HKEY openOrCreate(const char* key, REGSAM access, bool* created) {
    std::wstring path = wideOf(key);
    HKEY handle = nullptr;
    DWORD disposition = 0;
    // An empty path is refused before the call, so no value is ever written to HKEY_CURRENT_USER
    // itself.
    if (path.empty() || RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                        nullptr, &handle, &disposition) != ERROR_SUCCESS)
        return nullptr;
    // The disposition tells a freshly made key from one that already existed; the caller is told
    // only on success.
    if (created) *created = disposition == REG_CREATED_NEW_KEY;
    return handle;
}

void storeNumber(HKEY key, const std::wstring& name, int32_t value) {
    // The bits are kept as they are: -1 is stored as 0xFFFFFFFF and reads back as -1 through the
    // int32_t cast below.
    DWORD data = DWORD(value);
    RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

}  // namespace

int32_t readRegistryNumber(const char* key, const char* name, int32_t defaultValue) {
    std::wstring valueName = wideOf(name);
    if (valueName.empty()) return defaultValue;
    bool created = false;
    HKEY handle = openOrCreate(key, KEY_READ | KEY_WRITE, &created);
    if (!handle) return defaultValue;
    int32_t value = defaultValue;
    // A new key holds no values yet, so the default is stored there and returned without a query.
    if (created) {
        storeNumber(handle, valueName, defaultValue);
    } else {
        DWORD type = 0, data = 0, size = sizeof data;
        // A value of another type or a size other than four bytes leaves the result at the
        // default.
        if (RegQueryValueExW(handle, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && size == sizeof data)
            value = int32_t(data);
    }
    RegCloseKey(handle);
    return value;
}

void writeRegistryNumber(const char* key, const char* name, int32_t value) {
    std::wstring valueName = wideOf(name);
    if (valueName.empty()) return;
    HKEY handle = openOrCreate(key, KEY_WRITE, nullptr);
    if (!handle) return;
    storeNumber(handle, valueName, value);
    RegCloseKey(handle);
}

bool readRegistryText(RegistryRoot root, const char* key, const char* name, std::string& text) {
    std::wstring path = wideOf(key), valueName = wideOf(name);
    HKEY handle = nullptr;
    // Opened, never created, and only for reading.
    if (RegOpenKeyExW(root == RegistryRoot::Classes ? HKEY_CLASSES_ROOT : HKEY_CURRENT_USER, path.c_str(), 0,
                      KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    // The first query asks only for the size in bytes and the type, and rejects anything that is
    // not text.
    DWORD type = 0, size = 0;
    const wchar_t* n = valueName.empty() ? nullptr : valueName.c_str();
    bool ok = RegQueryValueExW(handle, n, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    // One extra zeroed wide character, so text stored without its terminator still ends in zero:
    // 10 bytes give 5 + 1.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    // Skipped when the first query failed; if the value grew between the two queries, this one
    // fails and false is returned.
    ok = ok && RegQueryValueExW(handle, n, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) ==
                   ERROR_SUCCESS;
    RegCloseKey(handle);
    if (!ok) return false;
    size_t length = 0;
    while (length < buffer.size() && buffer[length]) ++length;  // stored with or without its terminator
    text = utf8Text(buffer.data(), length);
    return true;
}

}  // namespace platform
