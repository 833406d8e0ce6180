#pragma once

#include "CWinBaseEx.h"

#include <functional>
#include <string>

namespace duikit {
class CControlUI;
}

// The user center: a small panel under the title bar with the signed-in
// account's picture and name and a sign-out button. It behaves like a
// drop-down: it hides as soon as it loses the focus. The main window makes
// one on first use and keeps it, hidden between uses. UI thread only.
class CMyCenterDlg : public CWinBaseEx {
public:
    // pictureFolder: where the account pictures live (AccountPictureFolder).
    // whenGone runs as the window is deleted: the kit destroys an owned
    // window before its owner's WM_DESTROY, so the owner must not keep the
    // pointer past it.
    CMyCenterDlg(duikit::HWND mainWindow, std::wstring pictureFolder, std::function<void()> whenGone);

    const wchar_t* GetWindowClassName() const override { return L"MyCenterDlg"; }
    std::wstring GetSkinFile() override { return L"MyCenterDlg.xml"; }
    void InitWindow() override;
    void OnClick(duikit::TNotifyUI& msg) override;

    // Shows the account's picture (or the default one) and name.
    void Setup(const std::wstring& account);
    const std::wstring& Account() const { return m_account; }

protected:
    duikit::LRESULT OnKillFocus(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                bool& bHandled) override;
    // Closing only hides it: the main window keeps the one instance.
    duikit::LRESULT OnClose(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled) override;
    duikit::LRESULT OnKeyDown(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(duikit::HWND hWnd) override;

private:
    const duikit::HWND m_mainWindow;
    const std::wstring m_pictureFolder;
    const std::function<void()> m_whenGone;
    std::wstring m_account;
    bool m_initialised = false;
    duikit::CControlUI* m_logoutButton = nullptr;
    duikit::CControlUI* m_picture = nullptr;
    duikit::CControlUI* m_accountLabel = nullptr;
};
