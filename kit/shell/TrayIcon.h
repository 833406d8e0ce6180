#pragma once

#include "KitTypes.h"

// The notification-area icon. Mouse activity on it is posted to the owner
// window as uCallbackMessage with the icon id in wParam and WM_LBUTTONDOWN,
// WM_LBUTTONDBLCLK or WM_RBUTTONDOWN in lParam. Without a tray host (no
// desktop panel, headless) the icon is kept but not shown, and add returns
// false. UI thread only.
namespace duikit {

constexpr DWORD NIM_ADD = 0x0;
constexpr DWORD NIM_MODIFY = 0x1;
constexpr DWORD NIM_DELETE = 0x2;
constexpr UINT NIF_MESSAGE = 0x01;
constexpr UINT NIF_ICON = 0x02;
constexpr UINT NIF_TIP = 0x04;
constexpr UINT NIF_GUID = 0x20;  // accepted; icons are told apart by window and id

struct NOTIFYICONDATA {
    DWORD cbSize = sizeof(NOTIFYICONDATA);
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    wchar_t szTip[128] = {};
};

// True when the desktop shows the icon.
bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);
// An icon registered with RegisterResource (type "ICON"); null if none.
HICON LoadIcon(HINSTANCE instance, UINT resourceId);

// Seam: what a click of the given mouse message on the icon would post.
// False when there is no such icon.
bool SimulateTrayClick(HWND hwnd, UINT id, UINT mouseMessage);
// Seam: the tip of an icon, empty when there is none.
CDuiString GetTrayTip(HWND hwnd, UINT id);

}  // namespace duikit
