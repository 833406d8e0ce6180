/*
 * Puts an icon for the main window in the notification area and turns its mouse messages into
 * actions. Showing the window is done here, while an exit is returned as a TrayCommand for the
 * caller to carry out. Add fills m_data and Remove uses the same record to delete the icon, so it
 * must stay intact between the two.
 */
#include "CTrayIcon.h"

#include "CLog.h"
#include "CMainDlg.h"
#include "ConverterMessages.h"
#include "WindowApi.h"
#include "menu/CMenuEx.h"
#include "shell/DesktopQueries.h"

#include <cwchar>

namespace {

constexpr duikit::UINT kIconId = 102;
constexpr wchar_t kMenuLayout[] = L"trayMenu.xml";

}  // namespace

CTrayIcon::CTrayIcon()
{
    Reset();
}

CTrayIcon::~CTrayIcon()
{
    if (m_added)
        Remove();
}

void CTrayIcon::Reset()
{
    m_added = false;
    m_icon = nullptr;
    m_data = duikit::NOTIFYICONDATA{};
    m_data.uCallbackMessage = WM_TRAY_NOTIFY;
}

void CTrayIcon::Add(const std::wstring& appName)
{
    const duikit::HWND mainWindow = GetMainWindow();
    if (!mainWindow)
        return;
    m_icon = duikit::LoadIcon(nullptr, kIconId);
    m_data.hWnd = mainWindow;
    m_data.uID = kIconId;
    m_data.uFlags = duikit::NIF_MESSAGE | duikit::NIF_ICON | duikit::NIF_TIP | duikit::NIF_GUID;
    m_data.uCallbackMessage = WM_TRAY_NOTIFY;
    m_data.hIcon = m_icon;
    std::wcsncpy(m_data.szTip, appName.c_str(), 127);
    // wcsncpy writes no terminator when the name has 127 characters or more, so the last place is
    // set by hand.
    m_data.szTip[127] = L'\0';
    if (!duikit::Shell_NotifyIcon(duikit::NIM_ADD, &m_data))
        WriteLog(1, L"MainDlg.cpp", __LINE__, L"CTrayIcon::Add", L"%s 没有系统托盘，不显示托盘图标", L"CTrayIcon::Add");
    m_added = true;
}

void CTrayIcon::Remove()
{
    // Has to precede Reset, which wipes the window and id that identify the icon.
    duikit::Shell_NotifyIcon(duikit::NIM_DELETE, &m_data);
    Reset();
}

TrayCommand CTrayIcon::OnNotify(duikit::LPARAM mouseMessage)
{
    // A click on the icon while its menu is open has closed that menu already.
    if (m_menuOpen)
        return TrayCommand::None;
    switch (mouseMessage) {
    case duikit::WM_LBUTTONDOWN:
    case duikit::WM_LBUTTONDBLCLK:
        ShowMainWindow();
        return TrayCommand::None;
    // The menu runs inside this call, so its result can be returned directly.
    case duikit::WM_RBUTTONDOWN:
        return TrackMenu();
    default:
        return TrayCommand::None;
    }
}

void CTrayIcon::ShowMainWindow()
{
    const duikit::HWND mainWindow = GetMainWindow();
    // Shown normally, so a minimised window comes back as well.
    duikit::ShowWindow(mainWindow, duikit::SW_SHOWNORMAL);
    duikit::SetForegroundWindow(mainWindow);
}

TrayCommand CTrayIcon::TrackMenu()
{
    const duikit::HWND mainWindow = GetMainWindow();
    duikit::POINT cursor;
    duikit::GetCursorPos(&cursor);
    duikit::CMenuEx menu(kMenuLayout);
    menu.SetResultFlag(false);
    menu.SetResultCommand(L"null");
    if (!menu.Load(kMenuLayout))
        return TrayCommand::None;
    duikit::SetForegroundWindow(mainWindow);
    // Popup returns the chosen command, so it lasts as long as the menu is open. Icon messages
    // delivered meanwhile re-enter OnNotify, where this flag drops them and prevents a second
    // menu.
    m_menuOpen = true;
    const duikit::CDuiString command = menu.Popup(mainWindow, cursor.x, cursor.y);
    m_menuOpen = false;
    // Any other result, such as a menu closed without a choice, falls through to None.
    if (command == L"cmd_shownormal")
        ShowMainWindow();
    else if (command == L"cmd_exit")
        return TrayCommand::Exit;
    return TrayCommand::None;
}
