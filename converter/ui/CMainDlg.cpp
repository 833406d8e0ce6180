/*
 * Runs the converter's main window: it creates the custom controls, connects the page to the
 * conversion tabs, the web view, the tray icon and the sign-in, and passes events on to them.
 * InitWindow looks up the controls and prepares the output folder and the engine pool before the
 * tabs that use them. Clicks are routed by control name in OnClick, conversion results by message
 * number in HandleCustomMessage. ExitApplication only asks the message loop to end; OnDestroy
 * frees the tabs before the pool, and OnFinalMessage deletes the object.
 */
#include "CMainDlg.h"

#include "CAccProgress.h"
#include "CAnimImg.h"
#include "CCircleImageUI.h"
#include "CInstallStatistics.h"
#include "CLineListUI.h"
#include "CLinkButton.h"
#include "CLog.h"
#include "CMyCenterDlg.h"
#include "CScrollTextUI.h"
#include "CTipsDlg.h"
#include "CWkeWebkitUI.h"
#include "ConfigFile.h"
#include "ConversionWorker.h"
#include "ConverterMessages.h"
#include "EngineProgram.h"
#include "FileUtils.h"
#include "HttpResultWindow.h"
#include "MessageApi.h"
#include "OutputFolder.h"
#include "ProductKey.h"
#include "WindowApi.h"
#include "WkeApi.h"
#include "controls/CTabLayoutUI.h"
#include "shell/DropFiles.h"
#include "shell/FileDialogs.h"
#include "shell/ShellOpen.h"

#include <algorithm>

namespace {

constexpr wchar_t kFolderPickerTitle[] = L"从下面选文件夹目录:";
constexpr wchar_t kBusyChangeFolder[] = L"有数据正在处理中，请稍后修改...";
constexpr wchar_t kBusyModify[] = L"正在处理数据中，请稍后修改...";
constexpr wchar_t kLoading[] = L"加载中...";
constexpr wchar_t kLoadFailed[] = L"线路读取失败，请检测网络是否异常";

duikit::HWND g_mainWindow = nullptr;

void ShowControl(duikit::CControlUI* control, bool visible)
{
    if (control)
        control->SetVisible(visible);
}

// "nc_btn_start_conv" -> tab 0 and "btn_start_conv"; false without a tab prefix.
bool SplitTabName(const std::wstring& name, TabKind& tab, std::wstring& rest)
{
    // The comparison stops at the end of name, so a name shorter than the prefix does not match
    // and substr is not called with a start past the end.
    for (const TabRules& rules : kTabTable) {
        const std::wstring prefix = rules.prefix;
        if (name.compare(0, prefix.size(), prefix) == 0) {
            tab = rules.kind;
            rest = name.substr(prefix.size());
            return true;
        }
    }
    return false;
}

}  // namespace

duikit::HWND GetMainWindow()
{
    return g_mainWindow;
}

CMainDlg::CMainDlg(std::wstring configPath) : m_configPath(std::move(configPath)) {}

CMainDlg::~CMainDlg() = default;

duikit::CControlUI* CMainDlg::CreateControl(std::wstring_view className)
{
    std::wstring lower(className);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    if (lower == L"wkewebkit")
        return new CWkeWebkitUI;
    if (lower == L"linelist")
        return new CLineListUI;
    if (lower == L"animimg")
        return new CAnimImg;
    if (lower == L"circleimage")
        return new CCircleImageUI;
    if (lower == L"accprogress")
        return new CAccProgress;
    if (lower == L"scrolltextui")
        return new CScrollTextUI;
    if (lower == L"linkbutton")
        return new CLinkButton;
    return nullptr;
}

void CMainDlg::InitWindow()
{
    const duikit::HWND hwnd = GetHWND();
    // Set first, so that GetMainWindow already answers during the rest of the set-up.
    g_mainWindow = hwnd;
    BindPageCallbacks();
    // Clears two style bits and keeps the others: without WS_THICKFRAME and WS_MAXIMIZEBOX the
    // window offers neither a sizing border nor a maximize button.
    duikit::SetWindowLong(hwnd, duikit::GWL_STYLE,
                          duikit::GetWindowLong(hwnd, duikit::GWL_STYLE) &
                              ~(duikit::WS_THICKFRAME | duikit::WS_MAXIMIZEBOX));
    CWinBaseEx::InitWindow();

    m_mainTab = static_cast<duikit::CTabLayoutUI*>(m_pm.FindControl(L"main_tab"));
    m_convTab = static_cast<duikit::CTabLayoutUI*>(m_pm.FindControl(L"conv_tab"));
    if (auto* page = m_pm.FindControl(L"wkePay"))
        m_webView = static_cast<CWkeWebkitUI*>(page->GetInterface(L"wkeWebKit"));
    if (m_webView)
        m_webView->SetEventListener(this);
    m_loadLayout = m_pm.FindControl(L"load_layout");
    m_loadingAnim = m_pm.FindControl(L"loadingAnim");
    m_loadingText = m_pm.FindControl(L"loadingTxt");
    m_loadErrorImage = m_pm.FindControl(L"loadErrorImg");
    m_refreshButton = m_pm.FindControl(L"btnRefresh");

    // The saved folder is kept only if it still exists; an empty or vanished one gives way to the
    // default.
    std::wstring folder = ReadOutDir(m_configPath);
    if (folder.empty() || PathExistsLong(folder, 0) != 0)
        folder = GetDefaultOutputFolder();
    SetOutputFolder(folder);
    if (auto* version = m_pm.FindControl(L"version_txt"))
        version->SetText(L"当前版本：" + ReadVersionStr());

    m_tray.Add(ReadAppName());
    if (m_mainTab)
        m_mainTab->SelectItem(0);
    if (m_convTab)
        m_convTab->SelectItem(0);
    duikit::DragAcceptFiles(hwnd, true);

    // The pool comes before the tabs, which get a bare pointer to it and must be destroyed before
    // it.
    m_enginePool = MakeEnginePool();
    // Built in table order, so that m_tabs[i] is the tab of kTabTable[i]; HandleConversionResult
    // depends on this. The tabs refer to m_outputFolder itself and so follow later changes to it.
    for (const TabRules& rules : kTabTable) {
        auto tab = std::make_unique<CConversionTab>(rules.kind, m_pm, hwnd, m_outputFolder, m_enginePool.get());
        tab->UpdateDragHint();
        tab->LaunchWorker();
        m_tabs.push_back(std::move(tab));
    }
    InitSignIn();
    StartInstallerStatistics();
}

void CMainDlg::StartInstallerStatistics()
{
    CInstallStatistics(m_configPath).Start(HttpResultsToWindow(GetHWND()));
}

CConversionTab& CMainDlg::GetCurrentTab()
{
    // An index below 0 becomes 0 and one past the end becomes the last tab, so the result refers
    // to a real tab as long as m_tabs is not empty.
    const int page = m_convTab ? m_convTab->GetCurSel() : 0;
    return *m_tabs[static_cast<size_t>(std::clamp(page, 0, static_cast<int>(m_tabs.size()) - 1))];
}

bool CMainDlg::IsTabBusy(TabKind tab) const
{
    const auto& conversionTab = m_tabs.at(IndexOf(tab));
    return conversionTab && conversionTab->IsBusy();
}

bool CMainDlg::IsAnyTabBusy() const
{
    return std::any_of(m_tabs.begin(), m_tabs.end(), [](const auto& tab) { return tab && tab->IsBusy(); });
}

bool CMainDlg::IsConverterPageShown() const
{
    return !m_mainTab || m_mainTab->GetCurSel() == 0;
}

void CMainDlg::ShowMainPage(int page)
{
    if (m_mainTab)
        m_mainTab->SelectItem(page);
}

void CMainDlg::Notify(duikit::TNotifyUI& msg)
{
    if (msg.sType == L"selectchanged") {
        // Each tab is asked, as the message does not say whose option changed; a sender that is no
        // output option changes nothing here.
        for (auto& tab : m_tabs)
            if (tab && tab->IsOutputOption(msg.pSender))
                tab->ApplySelectedOutputType();
    } else if (msg.sType == L"itemselect" && msg.pSender->GetName() == L"combo_out_type" && IsConverterPageShown()) {
        // Rows of all tabs come from one template and their parts carry no tab prefix, so the page
        // now shown tells which tab the combo belongs to.
        GetCurrentTab().SetRowOutputType(msg.pSender, static_cast<int>(msg.wParam));
    }
    CWinBaseEx::Notify(msg);
}

void CMainDlg::OnClick(duikit::TNotifyUI& msg)
{
    // Full names are tested first; a name that matches none goes to DispatchTabClick, which knows
    // the names with a tab prefix. Row buttons have the same names in every tab, so the current
    // tab takes them.
    const std::wstring name = msg.pSender->GetName();
    if (name == L"closeBtn")
        ExitApplication();
    else if (name == L"minBtn")
        SendMessage(duikit::WM_SYSCOMMAND, duikit::SC_MINIMIZE);
    else if (ShowTabPage(name))
        return;
    else if (name == L"op_folder" || name == L"op_scan" || name == L"op_setting" || name == L"op_del")
        GetCurrentTab().OnRowButton(msg.pSender);
    else if (name == L"btn_login")
        ShowWebPage(BuildServiceUrl(ReadLoginUrl(m_configPath)));
    else if (name == L"btn_mycenter")
        ShowMyCenter();
    else if (name == L"btn_contact")
        OpenServicePage(L"/contact");
    else if (name == L"btn_help")
        OpenServicePage(L"/help");
    else if (name == L"btn_back")
        ShowMainPage(0);
    else if (name == L"btnRefresh") {
        // The overlay must come before the reload or its failure, as ShowLoadingResult then
        // changes what the overlay shows.
        ShowLoadingOverlay();
        if (wkeWebView view = PageView())
            GetWkeApi()->wkeReload(view);
        else
            ShowLoadingResult(1);
    } else
        DispatchTabClick(name);
}

bool CMainDlg::ShowTabPage(const std::wstring& optionName)
{
    for (const TabRules& rules : kTabTable) {
        if (optionName == rules.pageOption) {
            if (m_convTab)
                m_convTab->SelectItem(static_cast<int>(IndexOf(rules.kind)));
            // True even without the layout: the name was a page option, and OnClick need not try
            // it further.
            return true;
        }
    }
    return false;
}

bool CMainDlg::DispatchTabClick(const std::wstring& name)
{
    TabKind kind;
    std::wstring action;
    if (!SplitTabName(name, kind, action))
        return false;
    CConversionTab& tab = GetTab(kind);
    if (action == L"btn_add_file" || action == L"btn_drag")
        tab.AddFilesByDialog();
    else if (action == L"btn_add_folder")
        tab.AddFolder();
    else if (action == L"btn_clear")
        tab.ClearList();
    else if (action == L"btn_modify_path")
        ChooseOutputFolder();
    else if (action == L"btn_start_conv")
        tab.StartConversion();
    else if (action == L"btn_cancel_conv")
        tab.CancelConversion();
    else
        return false;
    return true;
}

void CMainDlg::OpenServicePage(const wchar_t* path)
{
    duikit::ShellOpen(BuildServiceUrl(L"https://" + ReadServiceHost(m_configPath) + path));
}

void CMainDlg::SetOutputFolder(const std::wstring& folder)
{
    m_outputFolder = folder;
    for (const TabRules& rules : kTabTable)
        if (auto* edit = m_pm.FindControl(std::wstring(rules.prefix) + L"edit_path"))
            edit->SetText(folder);
}

void CMainDlg::ChooseOutputFolder()
{
    // The tabs share one folder, so a single busy tab is enough to refuse the change.
    if (IsAnyTabBusy()) {
        ShowTip(GetHWND(), kBusyChangeFolder);
        return;
    }
    std::wstring folder;
    if (!duikit::BrowseForFolder(duikit::TFolderRequest{GetHWND(), kFolderPickerTitle, m_outputFolder}, folder))
        return;
    SetOutputFolder(folder);
    // The choice holds for this run anyway; only the next start would miss it.
    if (!WriteOutDir(m_configPath, folder))
        WriteLog(3, L"MainDlg.cpp", __LINE__, L"CMainDlg::ChooseOutputFolder",
                 L"%s 输出目录写入ini文件失败 szIniFile=[%s] out_dir=[%s]", L"CMainDlg::ChooseOutputFolder",
                 m_configPath, folder);
}

void CMainDlg::OnDropFiles(duikit::HDROP drop)
{
    if (!IsConverterPageShown()) {
        // The drop handle has to be released with DragFinish on this way out too, or its memory
        // leaks.
        duikit::DragFinish(drop);
        return;
    }
    std::vector<std::wstring> dropped;
    const duikit::UINT count = duikit::DragQueryFile(drop, duikit::kDragQueryCount, nullptr, 0);
    for (duikit::UINT i = 0; i < count; ++i) {
        // The length leaves out the terminating null, so the buffer gets one place more. A path of
        // 10 characters uses 11 places, and resizing to the returned 10 drops the null again.
        const duikit::UINT length = duikit::DragQueryFile(drop, i, nullptr, 0);
        if (length == 0)
            continue;
        std::wstring path(length + 1, L'\0');
        path.resize(duikit::DragQueryFile(drop, i, path.data(), length + 1));
        if (!path.empty())
            dropped.push_back(path);
    }
    duikit::DragFinish(drop);
    GetCurrentTab().AddAcceptedFiles(dropped);
}

void CMainDlg::ShowLoadingOverlay()
{
    ShowControl(m_webView, false);
    ShowControl(m_loadLayout, true);
    ShowControl(m_loadingAnim, true);
    ShowControl(m_refreshButton, false);
    ShowControl(m_loadErrorImage, false);
    if (m_loadingText)
        m_loadingText->SetText(kLoading);
    if (auto* animation = LoadingAnimation())
        animation->Start();
}

CAnimImg* CMainDlg::LoadingAnimation() const
{
    return m_loadingAnim ? static_cast<CAnimImg*>(m_loadingAnim->GetInterface(L"AnimImg")) : nullptr;
}

wkeWebView CMainDlg::PageView() const
{
    // Both the control and the web library's functions are needed; null tells callers that no page
    // can load.
    return m_webView && GetWkeApi() ? m_webView->GetView() : nullptr;
}

void CMainDlg::ShowWebPage(const std::wstring& address)
{
    ShowMainPage(1);
    ShowLoadingOverlay();
    // Without a web view no load would ever finish: the overlay offers the retry at once.
    if (wkeWebView view = PageView())
        GetWkeApi()->wkeLoadURLW(view, address.c_str());
    else
        ShowLoadingResult(1);
}

bool CMainDlg::OnNavigation(wkeWebView, int, const wchar_t*)
{
    return true;
}

void CMainDlg::OnLoadingFinish(wkeWebView, const wchar_t*, int result, const wchar_t*)
{
    ShowLoadingResult(result);
}

void CMainDlg::OnTitleChanged(wkeWebView, const wchar_t*) {}

void CMainDlg::OnURLChanged(wkeWebView, const wchar_t*) {}

void CMainDlg::ShowLoadingResult(int result)
{
    // 0 shows the page; 1 and 2 keep the overlay up with the error and the refresh button. For
    // another value the overlay and its animation stay untouched.
    if (result == 0) {
        ShowControl(m_webView, true);
        ShowControl(m_loadLayout, false);
    } else if (result == 1 || result == 2) {
        ShowControl(m_loadingAnim, false);
        ShowControl(m_refreshButton, true);
        ShowControl(m_loadErrorImage, true);
        if (m_loadingText)
            m_loadingText->SetText(kLoadFailed);
    } else {
        return;
    }
    // Reached after success and failure alike; the animation begun by ShowLoadingOverlay runs on a
    // timer that would otherwise go on with nothing left to wait for.
    if (auto* animation = LoadingAnimation())
        animation->KillTimer(CAnimImg::kAnimTimerId);
}

bool CMainDlg::RefuseOutputOptionClick(duikit::LPARAM lParam)
{
    if (!IsConverterPageShown())
        return false;
    // Finds the control under the click position. A click is refused only if the option belongs to
    // a busy tab, so the options of an idle tab still work during another tab's run.
    duikit::CControlUI* under =
        m_pm.FindControl(duikit::POINT{duikit::GET_X_LPARAM(lParam), duikit::GET_Y_LPARAM(lParam)});
    if (!under || !under->IsVisible())
        return false;
    for (auto& tab : m_tabs) {
        if (tab && tab->IsOutputOption(under) && tab->IsBusy()) {
            ShowTip(GetHWND(), kBusyModify);
            return true;
        }
    }
    return false;
}

duikit::LRESULT CMainDlg::HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                              bool& bHandled)
{
    switch (uMsg) {
    case duikit::WM_LBUTTONDOWN:
        // An unhandled click goes its normal way; a handled one stops here, before the option
        // could change the output type of the tab's items during a run.
        bHandled = RefuseOutputOptionClick(lParam);
        return 0;
    case duikit::WM_DROPFILES:
        bHandled = true;
        OnDropFiles(reinterpret_cast<duikit::HDROP>(wParam));
        return 0;
    case WM_TRAY_NOTIFY:
        bHandled = true;
        if (m_tray.OnNotify(lParam) == TrayCommand::Exit)
            ExitApplication();
        return 0;
    case duikit::WM_TIMER:
        if (wParam != kRestoreSignInTimer)
            return 0;
        bHandled = true;
        // A window timer repeats until it is killed, and the sign-in is to be restored only once.
        duikit::KillTimer(GetHWND(), kRestoreSignInTimer);
        RestoreSignIn();
        return 0;
    case WM_SIGNIN_DATA:
        bHandled = true;
        // wParam carries the address of the text, and the outcome is returned as the message's
        // result.
        return OnSignInData(reinterpret_cast<const wchar_t*>(wParam));
    case WM_SIGNOUT:
        bHandled = true;
        OnSignOut();
        return 0;
    case WM_AVATAR_READY:
        bHandled = true;
        OnAvatarReady();
        return 0;
    case WM_SHOW_FIRST_PAGE:
        bHandled = true;
        ShowMainPage(0);
        return 0;
    default:
        bHandled = HandleConversionResult(uMsg, wParam);
        return 0;
    }
}

bool CMainDlg::HandleConversionResult(duikit::UINT uMsg, duikit::WPARAM wParam)
{
    for (std::size_t i = 0; i < kTabCount; ++i) {
        if (uMsg != kTabTable[i].resultMessage)
            continue;
        // The message hands over ownership of the record; taking it into a unique_ptr frees it
        // even when the tab is already gone.
        std::unique_ptr<ConversionResult> result(reinterpret_cast<ConversionResult*>(wParam));
        if (i < m_tabs.size() && m_tabs[i])
            m_tabs[i]->OnConversionDone(std::move(result));
        return true;
    }
    return false;
}

duikit::LRESULT CMainDlg::OnSysCommand(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled)
{
    if (wParam == duikit::SC_CLOSE) {
        // Closing through the system menu or Alt+F4 takes the same way out as the close button, in
        // place of the default handling.
        bHandled = true;
        ExitApplication();
        return 0;
    }
    return CWinBaseEx::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

duikit::LRESULT CMainDlg::OnChar(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled)
{
    if (wParam == duikit::VK_BACK) {
        bHandled = true;
        return 0;
    }
    return CWinBaseEx::OnChar(uMsg, wParam, lParam, bHandled);
}

void CMainDlg::ExitApplication()
{
    // A window that is disabled, as under a modal dialog, stays visible; otherwise it vanishes at
    // once, before the clean-up.
    if (duikit::IsWindowEnabled(GetHWND()))
        duikit::ShowWindow(GetHWND(), duikit::SW_HIDE);
    g_ExitFlag = true;
    m_tray.Remove();
    CloseAllTips();
    duikit::PostQuitMessage(0);
}

duikit::LRESULT CMainDlg::OnDestroy(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled)
{
    g_ExitFlag = true;
    // Each tab ends its worker, at once on engine processes, else after the
    // item it holds (ImageMagick must not be torn down under a running
    // conversion), then drops its rows and items; the idle engines go last.
    for (auto& tab : m_tabs)
        tab.reset();
    m_enginePool.reset();
    // Gone already when the kit destroyed it as an owned window; otherwise it
    // clears m_myCenter as it goes.
    if (m_myCenter)
        duikit::DestroyWindow(m_myCenter->GetHWND());
    // Cleared only if it still names this window, so that GetMainWindow does not return the handle
    // of a destroyed window and a handle set by another stays.
    if (g_mainWindow == GetHWND())
        g_mainWindow = nullptr;
    duikit::PostQuitMessage(0);
    return CWinBaseEx::OnDestroy(uMsg, wParam, lParam, bHandled);
}

void CMainDlg::OnFinalMessage(duikit::HWND hWnd)
{
    CWinBaseEx::OnFinalMessage(hWnd);
    // Comes last, since nothing of the object may be used after it; the object must therefore have
    // been created with new.
    delete this;
}
