#pragma once

#include "TextEncoding.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>
#include <string_view>
#include <type_traits>

// printf-style formatting of wide text ("%s %d %02d %.3f %ld %u %x %%") whose
// arguments are checked by type: %s takes wide strings (std::wstring,
// const wchar_t*) and narrow UTF-8 strings (std::string, const char*) alike.
// A format that does not fit its arguments yields the format text unchanged,
// so a wrong format at a call site shows up in the output instead of crashing.

namespace wide_format_detail {

// Narrow text becomes wide before the call because a wide format accepts only
// wide strings; everything else is passed through untouched.
template <typename T>
decltype(auto) Widen(const T& value)
{
    if constexpr (std::is_pointer_v<std::decay_t<T>> && std::is_convertible_v<const T&, const char*>) {
        const char* text = value;
        return text ? platform::Utf8ToWide(text) : std::wstring(L"(null)");
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return platform::Utf8ToWide(std::string_view(value));
    } else {
        return value;
    }
}

}  // namespace wide_format_detail

template <typename... Args>
std::wstring WideFormat(const wchar_t* format, const Args&... args)
{
    if (!format)
        return {};
    try {
        return fmt::sprintf(std::wstring_view(format), wide_format_detail::Widen(args)...);
    } catch (const fmt::format_error&) {
        return format;
    }
}
