// UTF-8 and UTF-16 through the system's own conversions (win32_text.h).
#include "platform/win32/win32_text.h"

#include <windows.h>

namespace platform {

std::wstring wideText(const std::string& text) {
    // Returned at once, because the system conversion treats a zero length as a failure.
    if (text.empty()) return {};
    // A call without a buffer only measures the result in UTF-16 units; a failure gives 0, and the
    // result stays empty.
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string utf8Text(const wchar_t* text, size_t length) {
    if (!text || !length) return {};
    // The length is passed explicitly, so the input needs no terminator, and the call measures the
    // result in bytes.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, int(length), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), n, nullptr, nullptr);
    return out;
}

std::string utf8Text(const std::wstring& text) { return utf8Text(text.data(), text.size()); }

}  // namespace platform
