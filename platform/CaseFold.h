#pragma once

#include <string>
#include <string_view>

// Key, value, section and profile key names compare without regard to case, as
// on Windows. Simple one-to-one folding covers ASCII, Latin-1, Latin Extended-A
// and Additional, Greek, Cyrillic, Armenian and the full-width forms, so
// "SOFTWARE" and "software" (or "ПРОГРАММЫ" and "программы") are one name.
namespace platform {

wchar_t FoldCase(wchar_t c);
std::wstring FoldCase(std::wstring_view text);
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);
// The same for UTF-8 text, without converting when both are plain ASCII.
bool Utf8EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform
