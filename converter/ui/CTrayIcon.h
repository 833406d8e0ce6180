#pragma once

#include "KitTypes.h"
#include "shell/TrayIcon.h"

#include <string>

// What the user chose on the tray icon that the main window must carry out.
enum class TrayCommand { None, Exit };

// The main window's icon in the notification area and its menu. A left click
// brings the window back; a right click opens "trayMenu.xml" at the cursor.
// Without a tray on the desktop the icon is simply not shown (one log line).
// Main thread only.
class CTrayIcon {
public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // Adds the icon of the main window (nothing before it exists); the tip is
    // the application name, at most 127 characters.
    void Add(const std::wstring& appName);
    void Remove();
    // The icon's mouse message (lParam of its callback message).
    TrayCommand OnNotify(duikit::LPARAM mouseMessage);

private:
    void ShowMainWindow();
    TrayCommand TrackMenu();
    void Reset();

    bool m_added = false;
    duikit::HICON m_icon = nullptr;
    duikit::NOTIFYICONDATA m_data;
    bool m_menuOpen = false;
};
