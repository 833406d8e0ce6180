/*
 * Shows an account's picture and name in a panel that is hidden, not destroyed, when it loses the
 * focus or is closed. Setup supplies the account; the sign-out button removes that account's
 * picture file and leaves the rest to the main window through WM_SIGNOUT. InitWindow has to run
 * before Setup, which skips controls that have not been found.
 */
#include "CMyCenterDlg.h"

#include "AccountPicture.h"
#include "ConverterMessages.h"
#include "FileUtils.h"
#include "MessageApi.h"
#include "WindowApi.h"
#include "controls/CControlUI.h"

namespace {

constexpr int kPictureSide = 56;
constexpr wchar_t kDefaultPicture[] = L"file='default_title.png' dest='0,0,56,56'";

}  // namespace

CMyCenterDlg::CMyCenterDlg(duikit::HWND mainWindow, std::wstring pictureFolder, std::function<void()> whenGone)
    : m_mainWindow(mainWindow), m_pictureFolder(std::move(pictureFolder)), m_whenGone(std::move(whenGone))
{}

void CMyCenterDlg::InitWindow()
{
    const duikit::HWND hwnd = GetHWND();
    duikit::SetWindowLong(hwnd, duikit::GWL_STYLE,
                          duikit::GetWindowLong(hwnd, duikit::GWL_STYLE) &
                              ~(duikit::WS_THICKFRAME | duikit::WS_MAXIMIZEBOX));
    CWinBaseEx::InitWindow();
    m_logoutButton = m_pm.FindControl(L"btn_logout");
    m_picture = m_pm.FindControl(L"label_img");
    m_accountLabel = m_pm.FindControl(L"label_account");
    m_initialised = true;
}

void CMyCenterDlg::Setup(const std::wstring& account)
{
    m_account = account;
    const std::wstring path = AccountPicturePath(m_pictureFolder, account);
    std::wstring image = kDefaultPicture;
    if (!path.empty() && PathExistsLong(path, 0) == 0)
        if (std::wstring own = PictureImageAttribute(path, kPictureSide); !own.empty())
            image = own;
    if (m_picture)
        m_picture->SetAttribute(L"bkimage", image);
    if (m_accountLabel)
        m_accountLabel->SetText(account);
}

void CMyCenterDlg::OnClick(duikit::TNotifyUI& msg)
{
    if (msg.pSender != m_logoutButton)
        return;
    // The account is the one given to the last Setup. With its file removed, a later Setup falls
    // back to the default picture until a new one is stored.
    const std::wstring path = AccountPicturePath(m_pictureFolder, m_account);
    if (!path.empty())
        RemoveFileLong(path);
    duikit::PostMessage(m_mainWindow, WM_SIGNOUT);
    ShowWindow(false);
}

duikit::LRESULT CMyCenterDlg::OnKillFocus(duikit::UINT, duikit::WPARAM, duikit::LPARAM, bool& bHandled)
{
    ShowWindow(false);
    // Left unhandled so that the usual focus processing still runs.
    bHandled = false;
    return 0;
}

duikit::LRESULT CMyCenterDlg::OnClose(duikit::UINT, duikit::WPARAM, duikit::LPARAM, bool& bHandled)
{
    ShowWindow(false);
    // Marked handled, because the default answer to WM_CLOSE destroys the window.
    bHandled = true;
    return 0;
}

duikit::LRESULT CMyCenterDlg::OnKeyDown(duikit::UINT, duikit::WPARAM wParam, duikit::LPARAM, bool& bHandled)
{
    bHandled = wParam == duikit::VK_RETURN;
    return 0;
}

void CMyCenterDlg::OnFinalMessage(duikit::HWND hWnd)
{
    CWinBaseEx::OnFinalMessage(hWnd);
    // The callback has to run before the delete, since it is held in a member of this object;
    // nothing may touch the object afterwards.
    if (m_whenGone)
        m_whenGone();
    delete this;
}
