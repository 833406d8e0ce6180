// The main window's part in signing in: the page callbacks, the sign-in data,
// the title bar's account button, the account picture and the user center.
#include "AccountPicture.h"
#include "CLog.h"
#include "CMainDlg.h"
#include "CMsgBoxDlg.h"
#include "CMyCenterDlg.h"
#include "CWkeWebkitUI.h"
#include "ConfigFile.h"
#include "ConversionWorker.h"
#include "ConverterMessages.h"
#include "FileUtils.h"
#include "KitGeometry.h"
#include "MessageApi.h"
#include "ProductKey.h"
#include "SignInData.h"
#include "StringUtils.h"
#include "WindowApi.h"
#include "WkeApi.h"
#include "shell/ShellOpen.h"

#include <thread>

namespace {

// Script calls from the sign-in page become window messages, and the main window answers them by
// updating m_signIn, the title bar buttons and the saved key. Sign-in data may also start a
// detached thread that fetches the account picture and posts a message back on success. A saved
// key reloads the login page, so a restored sign-in takes the same path as a fresh one. InitSignIn
// has to run before a service address or picture path is built, since it fills m_identity and
// m_pictureFolder.
constexpr wchar_t kSignInDataAbnormal[] = L"登录信息异常";
constexpr wchar_t kMyCenterTitle[] = L"账号信息";
constexpr duikit::DWORD kMyCenterStyle = 0x96C80000;
constexpr int kMyCenterLeft = 423;
constexpr int kMyCenterTop = 52;
constexpr int kTitlePictureSide = 30;
constexpr wchar_t kDefaultTitlePicture[] = L"file='default_title.png' dest='0,0,30,30'";

// The page callbacks run on the UI thread, from the web-view kit's loop turn.
jsValue OnLoginCallBack(jsExecState es)
{
    const WkeApi* api = GetWkeApi();
    const std::wstring data = api->jsToTempStringW(es, api->jsArg(es, 0));
    // Sent, not posted: the message carries a pointer into the local string, which is still alive
    // only because SendMessage returns after the handler is done.
    duikit::SendMessage(GetMainWindow(), WM_SIGNIN_DATA, reinterpret_cast<duikit::WPARAM>(data.c_str()));
    return api->jsUndefined();
}

jsValue OnLogoutCallBack(jsExecState)
{
    // Posted, so the script call can return before the window signs out and runs a script of its
    // own in the same view.
    duikit::PostMessage(GetMainWindow(), WM_SIGNOUT);
    return GetWkeApi()->jsUndefined();
}

jsValue OnGoFirstPage(jsExecState)
{
    duikit::PostMessage(GetMainWindow(), WM_SHOW_FIRST_PAGE);
    return GetWkeApi()->jsUndefined();
}

// A page may only send the user to a web address: a file or program address
// would let any page that reaches the web view open things on this machine.
jsValue OnOpenUrl(jsExecState es)
{
    const WkeApi* api = GetWkeApi();
    const std::wstring address = api->jsToTempStringW(es, api->jsArg(es, 0));
    if (IsOpenableAddress(address))
        duikit::ShellOpen(address);
    else
        WriteLog(3, L"MainDlg.cpp", __LINE__, L"OnOpenUrl", L"%s refused to open url=%s", L"OnOpenUrl",
                 address.substr(0, 200));
    return api->jsUndefined();
}

// Cuts at the last forward slash: "C:/app/config.ini" gives "C:/app", a bare "config.ini" gives
// ".", and "/config.ini" gives "/", because at least one character is kept.
std::wstring ParentFolder(const std::wstring& path)
{
    const auto slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, std::max<size_t>(slash, 1));
}

}  // namespace

void CMainDlg::BindPageCallbacks()
{
    // Without the kit nothing is bound, which is why the callbacks may use GetWkeApi() unchecked.
    const WkeApi* api = GetWkeApi();
    if (!api)
        return;
    api->jsBindFunction("OnLoginCallBack", &OnLoginCallBack, 1);
    api->jsBindFunction("OnLogoutCallBack", &OnLogoutCallBack, 0);
    api->jsBindFunction("OnGoFirstPage", &OnGoFirstPage, 0);
    api->jsBindFunction("OnOpenUrl", &OnOpenUrl, 1);
}

void CMainDlg::InitSignIn()
{
    m_identity = {ReadVersionStr(), ReadChannel(), ReadMachineId(m_configPath)};
    // config.ini lies in the program folder.
    m_pictureFolder = ::AccountPictureFolder(ParentFolder(m_configPath));
    m_accountButton = m_pm.FindControl(L"btn_mycenter");
    m_loginButton = m_pm.FindControl(L"btn_login");
    duikit::SetTimer(GetHWND(), kRestoreSignInTimer, kRestoreSignInDelayMs);
}

std::wstring CMainDlg::BuildServiceUrl(const std::wstring& base) const
{
    return ::BuildServiceUrl(base, m_identity);
}

std::wstring CMainDlg::AccountPicturePathOf(const std::wstring& account) const
{
    return AccountPicturePath(m_pictureFolder, account);
}

// Swaps the two title bar buttons; signing out ends there and leaves the other fields of m_signIn
// as they are.
void CMainDlg::SetSignedIn(bool signedIn)
{
    m_signIn.signedIn = signedIn;
    if (m_accountButton)
        m_accountButton->SetVisible(signedIn);
    if (m_loginButton)
        m_loginButton->SetVisible(!signedIn);
    if (!signedIn || !m_accountButton)
        return;
    // The picture of an account signed in before must not stay for this one.
    std::wstring image = kDefaultTitlePicture;
    // The default picture gives way only when the account has a path, the file exists
    // (PathExistsLong gives 0) and an image attribute can be made from it.
    const std::wstring path = AccountPicturePathOf(m_signIn.account);
    if (!path.empty() && PathExistsLong(path, 0) == 0)
        if (std::wstring own = PictureImageAttribute(path, kTitlePictureSide); !own.empty())
            image = own;
    m_accountButton->SetAttribute(L"bkimage", image);
    m_accountButton->SetToolTip(m_signIn.account);
}

// Fields absent from the data keep their former values in m_signIn. Text that cannot be parsed, or
// is not well formed, brings up the message box yet still returns 0; -1 is for null or empty text
// alone.
int CMainDlg::OnSignInData(const wchar_t* text)
{
    if (!text || !*text) {
        ShowMsgBox(GetHWND(), kSignInDataAbnormal, kMsgBoxSingleOk);
        return -1;
    }
    SetSignedIn(true);
    const SignInParse parse = ParseSignInData(text);
    if (!parse.parsed) {
        ShowMsgBox(GetHWND(), kSignInDataAbnormal, kMsgBoxSingleOk);
        return 0;
    }
    const SignInData& data = parse.data;
    if (data.account) {
        m_signIn.account = *data.account;
        if (m_accountButton)
            m_accountButton->SetText(m_signIn.account);
    }
    if (data.userId)
        m_signIn.userId = *data.userId;
    if (data.key) {
        m_signIn.key = *data.key;
        if (!WriteSavedKey(m_configPath, m_signIn.key))
            WriteLog(3, L"MainDlg.cpp", __LINE__, L"CMainDlg::OnSignInData", L"%s 保存登录信息失败",
                     L"CMainDlg::OnSignInData");
    }
    if (data.pictureUrl) {
        m_signIn.pictureUrl = *data.pictureUrl;
        // The target is built from m_signIn.account, so the account has to be taken over before
        // this step.
        const std::wstring target = AccountPicturePathOf(m_signIn.account);
        // The thread gets copies of both strings and a window handle, not this, so it does not
        // depend on the window object's lifetime.
        if (!m_signIn.pictureUrl.empty() && !target.empty())
            std::thread(&CMainDlg::DownImgProc, GetHWND(), m_signIn.pictureUrl, target).detach();
    }
    if (!parse.wellFormed) {
        ShowMsgBox(GetHWND(), kSignInDataAbnormal, kMsgBoxSingleOk);
        return 0;
    }
    WriteLog(1, L"MainDlg.cpp", __LINE__, L"CMainDlg::OnSignInData", L"%s account=%s", L"CMainDlg::OnSignInData",
             m_signIn.account);
    // Posted, because the page's OnLoginCallBack is still waiting in SendMessage while this runs.
    duikit::PostMessage(GetHWND(), WM_SHOW_FIRST_PAGE);
    return 0;
}

void CMainDlg::DownImgProc(duikit::HWND window, std::wstring pictureUrl, std::wstring target)
{
    const CurlResult result = FetchAccountPicture(WideToAnsi(pictureUrl), WideToAnsi(target), &g_ExitFlag);
    if (result.code == 200) {
        WriteLog(1, L"MainDlg.cpp", __LINE__, L"CMainDlg::DownImgProc", L"%s success 下载头像完成",
                 L"CMainDlg::DownImgProc");
        duikit::PostMessage(window, WM_AVATAR_READY);
    } else {
        WriteLog(3, L"MainDlg.cpp", __LINE__, L"CMainDlg::DownImgProc", L"url=%s 下载头像失败! msg=%s", pictureUrl,
                 AnsiToWide(result.message));
    }
}

// Looks up the file of the account held now, not the one just fetched, so a late download for an
// earlier account does not put its picture on the button. An empty attribute leaves the present
// picture in place.
void CMainDlg::OnAvatarReady()
{
    const std::wstring path = AccountPicturePathOf(m_signIn.account);
    if (!m_accountButton || path.empty() || PathExistsLong(path, 0) != 0)
        return;
    if (std::wstring image = PictureImageAttribute(path, kTitlePictureSide); !image.empty())
        m_accountButton->SetAttribute(L"bkimage", image);
    m_accountButton->SetText(m_signIn.account);
    m_accountButton->SetToolTip(m_signIn.account);
}

void CMainDlg::OnSignOut()
{
    if (!WriteSavedKey(m_configPath, L""))
        WriteLog(3, L"MainDlg.cpp", __LINE__, L"CMainDlg::OnSignOut", L"%s 清除登录信息失败", L"CMainDlg::OnSignOut");
    // The page's own function forgets the service's session in the web view.
    if (wkeWebView view = PageView())
        GetWkeApi()->wkeRunJSW(view, L"clearCookie()");
    SetSignedIn(false);
}

void CMainDlg::RestoreSignIn()
{
    const std::wstring key = ReadSavedKey(m_configPath);
    if (key.empty())
        return;
    // Loaded in the background: the page signs the account in through
    // OnLoginCallBack, or does nothing and the saved key stays.
    if (wkeWebView view = PageView())
        GetWkeApi()->wkeLoadURLW(view, AppendSignInKey(BuildServiceUrl(ReadLoginUrl(m_configPath)), key).c_str());
}

void CMainDlg::ShowMyCenter()
{
    if (!m_myCenter) {
        // The callback clears m_myCenter when the panel deletes itself, so the next call builds a
        // new one instead of using a dead pointer.
        auto* center = new CMyCenterDlg(GetHWND(), m_pictureFolder, [this] { m_myCenter = nullptr; });
        if (!center->Create(GetHWND(), kMyCenterTitle, kMyCenterStyle, 0)) {
            delete center;
            return;
        }
        m_myCenter = center;
    }
    // Filled on each opening, as the account may have changed since the panel was last shown.
    m_myCenter->Setup(m_signIn.account);
    duikit::RECT main{}, own{};
    duikit::GetWindowRect(GetHWND(), &main);
    duikit::GetWindowRect(m_myCenter->GetHWND(), &own);
    // Only the position changes, relative to the main window: with that at (100, 80) the panel
    // goes to (523, 132) and keeps its size.
    duikit::MoveWindow(m_myCenter->GetHWND(), main.left + kMyCenterLeft, main.top + kMyCenterTop,
                       duikit::RectWidth(own), duikit::RectHeight(own));
    m_myCenter->ShowWindow(true, true);
}
