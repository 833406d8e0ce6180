#pragma once

#include <cstdint>
#include <string>

// The kit's basic value types. Handles are opaque: an HWND's value is an id in
// the kit's window table (never an address), so a stale handle can be checked
// and is never dereferenced.
namespace duikit {

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HDC__;
using HDC = HDC__*;
struct HICON__;
using HICON = HICON__*;
struct HDROP__;
using HDROP = HDROP__*;

using UINT = unsigned int;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using UINT_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// The kit's wide string: UTF-32 code points, one per wchar_t.
using CDuiString = std::wstring;

struct POINT {
    long x = 0;
    long y = 0;
};

struct SIZE {
    long cx = 0;
    long cy = 0;
};

struct RECT {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

// Mouse positions travel in lParam as two signed 16-bit words.
constexpr LPARAM MAKELPARAM(long low, long high)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(low & 0xFFFF));
}
constexpr WORD LOWORD(std::uintptr_t value)
{
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(std::uintptr_t value)
{
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr int GET_X_LPARAM(LPARAM value)
{
    return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(value)));
}
constexpr int GET_Y_LPARAM(LPARAM value)
{
    return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(value)));
}

// WM_COPYDATA's block; cbData bytes at lpData are valid during the call only.
struct COPYDATASTRUCT {
    UINT_PTR dwData = 0;
    DWORD cbData = 0;
    const void* lpData = nullptr;
};

}  // namespace duikit
