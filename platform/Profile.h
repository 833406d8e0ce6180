#pragma once

#include <string>
#include <string_view>

// Profile (INI) files with the Windows semantics the programs were designed
// against (ProfileDocument.h tells the parsing rules). Files are UTF-8; every
// call reads the file afresh, nothing is cached. Writes are atomic and
// serialised between processes (AtomicFile); reads take no lock.
namespace platform {

// The value, or `defaultValue` when the file, section or key is missing; at
// most bufferChars - 1 characters are kept, as a Windows buffer of bufferChars
// characters would (empty for 0). Characters are code points here.
std::wstring ReadProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view defaultValue,
                               size_t bufferChars, std::wstring_view path);

// `defaultValue` only when the key is missing. Otherwise the value's leading
// decimal integer: spaces skipped, an optional sign, digits up to the first
// other character ("-7x" is -7); 0 when there are no digits (also for an
// empty value). Digits beyond 32 bits wrap around as Windows does.
int ReadProfileInt(std::wstring_view section, std::wstring_view key, int defaultValue, std::wstring_view path);

// Creates the file, section and key as needed ("key=" for an empty value) and
// leaves every other line as it was. False when the file cannot be written or
// the text would break the file's structure (see ProfileDocument::CanStore).
bool WriteProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                        std::wstring_view path);

}  // namespace platform
