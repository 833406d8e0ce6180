/*
 * Base for the programs' skinned windows: it tells the window kit which skin to load and adds an
 * icon, a shadow and common message handling. The current program is one global value that selects
 * a row of kSkins, and the resource overrides read that row whenever they are asked.
 * StartWindowKit or SetProgram therefore has to run before the first window is created, or the
 * default program's skin is used.
 */
#include "CWinBaseEx.h"

#include "CPaintManagerUI.h"
#include "CWndShadow.h"
#include "KitConstants.h"
#include "MessageApi.h"
#include "ResourceRegistry.h"
#include "SingleInstance.h"
#include "WindowApi.h"

namespace {

SkinProgram g_program = SkinProgram::Pictavo;

// Indexed by the numeric value of SkinProgram without a range check, so the rows must stay in the
// order of that enum.
const SkinInfo kSkins[] = {
    {L"skin/", L"skin.zip", 103, 102},
    {L"SetupSkin/", L"SetupSkin.zip", 105, 104},
    {L"UninstSkin/", L"UninstSkin.zip", 103, 102},
    {L"UpdateSkin/", L"UpdateSkin.zip", 103, 102},
};

const SkinInfo& Current()
{
    return CWinBaseEx::GetSkinInfo(g_program);
}

}  // namespace

CWinBaseEx::~CWinBaseEx()
{
    delete m_pShadow;
}

void CWinBaseEx::SetProgram(SkinProgram program)
{
    g_program = program;
}

void CWinBaseEx::StartWindowKit(SkinProgram program)
{
    duikit::CPaintManagerUI::SetInstance(nullptr);
    SetProgram(program);
    duikit::CWndShadow::Initialize(nullptr);
}

bool CWinBaseEx::ShowProgramWindow(CWinBaseEx* window, const std::wstring& title)
{
    constexpr duikit::DWORD kStyle = 0x10CF0000;    // visible, overlapped
    constexpr duikit::DWORD kExStyle = 0x00060000;  // static edge, task bar button
    if (!window->Create(nullptr, title.c_str(), kStyle, kExStyle, 0, 0, 710, 470))
        return false;
    window->CenterWindow();
    window->ShowWindow(true);
    return true;
}

duikit::LRESULT CWinBaseEx::CloseOnSystemClose(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                               bool& bHandled)
{
    if (wParam != duikit::SC_CLOSE)
        return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
    // Marks the close command as handled and closes the window here, so the base class sees only
    // the other system commands.
    bHandled = true;
    Close();
    return 0;
}

SkinProgram CWinBaseEx::GetProgram()
{
    return g_program;
}

const SkinInfo& CWinBaseEx::GetSkinInfo(SkinProgram program)
{
    return kSkins[static_cast<int>(program)];
}

std::wstring CWinBaseEx::GetSkinFolder()
{
    return Current().folder;
}

duikit::UINT CWinBaseEx::GetResourceType() const
{
    // A development build without the embedded zip reads the skin folder.
    const bool embedded = !duikit::FindResource(Current().zipResourceId, L"ZIPRES").Empty();
    return embedded ? duikit::UILIB_ZIPRESOURCE : duikit::UILIB_FILE;
}

std::wstring CWinBaseEx::GetZIPFileName() const
{
    return Current().zipName;
}

duikit::UINT CWinBaseEx::GetResourceID() const
{
    return Current().zipResourceId;
}

void CWinBaseEx::InitWindow()
{
    SetIcon(Current().iconResourceId);
    // The shadow is created once and deleted by the destructor. A repeated call only sets the icon
    // again.
    if (m_pShadow)
        return;
    m_pShadow = new duikit::CWndShadow;
    m_pShadow->Create(GetHWND());
    m_pShadow->SetImage(L"shadow.png", duikit::RECT{16, 16, 16, 16}, duikit::RECT{0, 0, 0, 0});
}

duikit::LRESULT CWinBaseEx::MessageHandler(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                           bool& bHandled)
{
    const bool enterOrEscape =
        uMsg == duikit::WM_KEYDOWN && (wParam == duikit::VK_RETURN || wParam == duikit::VK_ESCAPE);
    if (enterOrEscape) {
        // Returns without calling the base class, so its own treatment of Enter and Escape does
        // not run. Other keys still reach it.
        bHandled = false;
        return 0;
    }
    // Another instance asks this one to come forward. The tag tells its message from other
    // WM_COPYDATA traffic; lParam is only checked for null and its data is not read. The 1 is the
    // answer to the sender.
    if (uMsg == duikit::WM_COPYDATA && wParam == kHandOverTag && lParam) {
        bHandled = true;
        BringToFront();
        return 1;
    }
    return WindowImplBase::MessageHandler(uMsg, wParam, lParam, bHandled);
}

void CWinBaseEx::BringToFront()
{
    const duikit::HWND hwnd = GetHWND();
    if (!duikit::IsWindowVisible(hwnd))
        duikit::ShowWindow(hwnd, duikit::SW_SHOWNORMAL);
    else if (duikit::IsIconic(hwnd))
        SendMessage(duikit::WM_SYSCOMMAND, duikit::SC_RESTORE);
    else {
        // Making the window topmost and then taking that back raises it above the others without
        // keeping it there. The flags leave position and size alone, so the zeros are ignored.
        duikit::SetWindowPos(hwnd, duikit::HWND_TOPMOST, 0, 0, 0, 0, duikit::SWP_NOMOVE | duikit::SWP_NOSIZE);
        duikit::SetWindowPos(hwnd, duikit::HWND_NOTOPMOST, 0, 0, 0, 0, duikit::SWP_NOMOVE | duikit::SWP_NOSIZE);
    }
}
