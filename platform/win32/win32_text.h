// Text between the program's own strings (UTF-8) and the system's wide
// characters (UTF-16), for every call of the Windows backend.
#pragma once
#include <string>

namespace platform {

std::wstring wideText(const std::string& text);
std::string utf8Text(const std::wstring& text);
std::string utf8Text(const wchar_t* text, size_t length);

}  // namespace platform
