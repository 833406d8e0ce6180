#pragma once

#include "KitTypes.h"

#include <string>
#include <string_view>
#include <vector>

// Input made up by a program (automation, headless tests) that takes the same
// way as the desktop's: through the window's host widget, so overlays, caption
// drags and message filters see it as real input.
namespace duikit {

// WM_MOUSEMOVE, WM_LBUTTONDOWN/UP/DBLCLK, WM_RBUTTONDOWN/UP at a client point.
bool SimulateMouse(HWND hwnd, UINT msg, POINT pt);
bool SimulateClick(HWND hwnd, POINT pt);
// A click in the middle of the named control of the window's layout; false
// when the window has no such visible control.
bool SimulateClickOn(HWND hwnd, std::wstring_view controlName);
// A key press and release; text is what the key types (may be empty).
bool SimulateKey(HWND hwnd, WPARAM virtualKey, std::wstring_view text = {});
// Types each character as a key of its own.
bool SimulateText(HWND hwnd, std::wstring_view text);
// Drops files (absolute paths) on the window as a file manager would; false
// when the window takes no files.
bool SimulateFileDrop(HWND hwnd, const std::vector<std::wstring>& paths);

}  // namespace duikit
