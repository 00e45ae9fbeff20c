// Places on Windows (platform/places.h): the user's profile and its roaming
// and local application data folders as the system names them, the
// program's module file, the process's current folder and environment.
// Paths are UTF-8 with the system's backslashes.
#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/places.h"
#include "platform/win32/win32_text.h"

namespace platform {

namespace {

std::string knownFolder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    std::string out;
    if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path) out = utf8Text(path);
    CoTaskMemFree(path);
    return out;
}

}  // namespace

std::string homeFolder() { return knownFolder(FOLDERID_Profile); }

std::string userConfigFolder() { return knownFolder(FOLDERID_RoamingAppData); }

std::string userStateFolder() { return knownFolder(FOLDERID_LocalAppData); }

std::string executablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return utf8Text(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string currentFolder() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring buffer(n, L'\0');
    n = GetCurrentDirectoryW(n, buffer.data());
    buffer.resize(n);
    return utf8Text(buffer);
}

bool changeFolder(const std::string& folder) { return SetCurrentDirectoryW(wideText(folder).c_str()) != FALSE; }

bool environmentValue(const std::string& name, std::string& value) {
    std::wstring key = wideText(name);
    SetLastError(0);
    DWORD n = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
        value.clear();  // set, and empty
        return true;
    }
    std::wstring buffer(n, L'\0');
    n = GetEnvironmentVariableW(key.c_str(), buffer.data(), n);
    buffer.resize(n);
    value = utf8Text(buffer);
    return true;
}

// Through the C library, which keeps its own copy for getenv and updates
// the process's with it.
bool setEnvironmentValue(const std::string& name, const std::string& value) {
    return _wputenv_s(wideText(name).c_str(), wideText(value).c_str()) == 0;
}

}  // namespace platform
