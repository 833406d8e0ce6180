#pragma once

#include "KitTypes.h"

#include <string>
#include <string_view>
#include <vector>

// Operations on windows by handle, for the UI thread. A handle that names no
// live window makes each of them fail (false, 0 or empty) and do nothing.
namespace duikit {

bool DestroyWindow(HWND hwnd);
// SW_* show states. A window whose style lacks WS_MAXIMIZEBOX is not maximised.
bool ShowWindow(HWND hwnd, int nCmdShow);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool GetWindowRect(HWND hwnd, RECT* rc);
bool GetClientRect(HWND hwnd, RECT* rc);
bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint = true);
// HWND_TOPMOST / HWND_NOTOPMOST switch the topmost state and raise the window.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);
// GWL_STYLE or GWL_EXSTYLE; Set returns the previous value.
DWORD GetWindowLong(HWND hwnd, int index);
DWORD SetWindowLong(HWND hwnd, int index, DWORD value);
bool SetWindowText(HWND hwnd, std::wstring_view text);
std::wstring GetWindowText(HWND hwnd);
HWND GetWindowOwner(HWND hwnd);
// Every live window of this process, oldest first.
std::vector<HWND> GetProcessWindows();
// The windows owned by owner, oldest first.
std::vector<HWND> GetOwnedWindows(HWND owner);
bool ClientToScreen(HWND hwnd, POINT* pt);
bool ScreenToClient(HWND hwnd, POINT* pt);
// Window timers: WM_TIMER with the id in wParam; below 10 ms means 10 ms.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds);
bool KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace duikit
