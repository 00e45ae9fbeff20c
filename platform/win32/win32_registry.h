// The settings store on Windows: named 32-bit values in the registry, under
// HKEY_CURRENT_USER, where a user's own choices belong and where a program
// may write without being run as administrator (under HKEY_LOCAL_MACHINE
// the writes of an ordinary user fail, and the choices would be lost).
//
// Keys are paths below the root, "\"-separated ("Software\Velmora\Quillon").
// Each call opens and closes its key; nothing is cached. Failures are
// silent: a read yields its default, a write is lost.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum class RegistryRoot { CurrentUser, Classes };

// The value under the key, created when missing; when the key had to be
// created, the default is stored there too. A value that is missing or not
// a 32-bit number (REG_DWORD) yields the default.
int32_t readRegistryNumber(const char* key, const char* name, int32_t defaultValue);
// Stores a REG_DWORD, creating the key when missing.
void writeRegistryNumber(const char* key, const char* name, int32_t value);
// A text value (null or empty name: the key's default value), as UTF-8;
// false when the key or value is missing or holds no text. Never creates
// the key: an empty key under Classes would change what the system does
// with that kind of file or link.
bool readRegistryText(RegistryRoot root, const char* key, const char* name, std::string& text);

}  // namespace platform
