#pragma once

#include <string>
#include <string_view>

// The system's narrow text is always UTF-8 here, whatever the locale, so no
// character is ever lost between wide and narrow. Wide strings hold one code
// point per wchar_t (UTF-32). Invalid input is replaced by U+FFFD, never
// dropped silently and never thrown on.
namespace platform {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

}  // namespace platform
