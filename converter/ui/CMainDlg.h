#pragma once

#include "CConversionTab.h"
#include "CTrayIcon.h"
#include "CWinBaseEx.h"
#include "IWkeEvent.h"
#include "ServiceAddress.h"

#include <memory>
#include <string>
#include <vector>

namespace duikit {
class CTabLayoutUI;
}
class CAnimImg;
class CMyCenterDlg;
class CWkeWebkitUI;
class EnginePool;

// The converter's main window. Page 0 of "main_tab" holds the conversion
// tabs of kTabTable (each a CConversionTab), page 1 the web page. The window
// dispatches clicks, drops and the workers' results to the tabs, keeps the
// output folder the tabs share, and answers a second start by coming to the
// front. Created with new; it deletes itself after it is destroyed. It hears
// the web page of page 1 as the web view's listener.
class CMainDlg : public CWinBaseEx, public IWkeEvent {
public:
    // configPath: the "config.ini" the output folder is kept in.
    explicit CMainDlg(std::wstring configPath);
    ~CMainDlg() override;

    const wchar_t* GetWindowClassName() const override { return L"MainDlg"; }
    std::wstring GetSkinFile() override { return L"MainDlg.xml"; }
    void InitWindow() override;
    void Notify(duikit::TNotifyUI& msg) override;
    void OnClick(duikit::TNotifyUI& msg) override;
    duikit::CControlUI* CreateControl(std::wstring_view className) override;

    // Throws std::out_of_range when no tab is `tab`.
    CConversionTab& GetTab(TabKind tab) { return *m_tabs[IndexOf(tab)]; }
    // The tab of the "conv_tab" page shown now.
    CConversionTab& GetCurrentTab();
    // Throws std::out_of_range when no tab is `tab`.
    bool IsTabBusy(TabKind tab) const;
    const std::wstring& GetOutputFolder() const { return m_outputFolder; }

    void ChooseOutputFolder();
    void OnDropFiles(duikit::HDROP drop);
    void ShowWebPage(const std::wstring& address);
    bool OnNavigation(wkeWebView view, int navigationType, const wchar_t* url) override;
    void OnLoadingFinish(wkeWebView view, const wchar_t* url, int result, const wchar_t* reason) override;
    void OnTitleChanged(wkeWebView view, const wchar_t* title) override;
    void OnURLChanged(wkeWebView view, const wchar_t* url) override;
    // The once-per-installation report; the last step of InitWindow.
    void StartInstallerStatistics();
    void ExitApplication();

    // Sign-in. The service's page (page 1) reports through the page callbacks
    // bound in InitWindow; the title bar shows the account, the user center
    // offers sign-out, and the saved key signs in again at the next start.
    static constexpr duikit::UINT_PTR kRestoreSignInTimer = 3001;
    static constexpr duikit::UINT kRestoreSignInDelayMs = 2000;
    std::wstring BuildServiceUrl(const std::wstring& base) const;
    void SetSignedIn(bool signedIn);
    // 0, or -1 when no text was given.
    int OnSignInData(const wchar_t* text);
    void OnSignOut();
    void OnAvatarReady();
    void RestoreSignIn();
    void ShowMyCenter();
    bool IsSignedIn() const { return m_signIn.signedIn; }
    const std::wstring& Account() const { return m_signIn.account; }
    const std::wstring& AccountPictureFolder() const { return m_pictureFolder; }
    // Null until the user center was first opened.
    CMyCenterDlg* MyCenter() const { return m_myCenter; }
    // The picture download worker: fetches pictureUrl to target, then posts
    // WM_AVATAR_READY to window. Runs on a thread of its own; touches no window.
    static void DownImgProc(duikit::HWND window, std::wstring pictureUrl, std::wstring target);

protected:
    duikit::LRESULT HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                        bool& bHandled) override;
    duikit::LRESULT OnSysCommand(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                 bool& bHandled) override;
    duikit::LRESULT OnChar(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled) override;
    duikit::LRESULT OnDestroy(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam, bool& bHandled) override;
    void OnFinalMessage(duikit::HWND hWnd) override;

private:
    bool IsConverterPageShown() const;
    void ShowMainPage(int page);
    void SetOutputFolder(const std::wstring& folder);
    // True when the click at lParam would change a busy tab's output option.
    bool RefuseOutputOptionClick(duikit::LPARAM lParam);
    void ShowLoadingOverlay();
    // The overlay after a load: 0 shows the page, 1 and 2 the error.
    void ShowLoadingResult(int result);
    // The page's view, or null without a running web-view kit.
    wkeWebView PageView() const;
    CAnimImg* LoadingAnimation() const;
    bool DispatchTabClick(const std::wstring& name);
    bool ShowTabPage(const std::wstring& optionName);
    bool IsAnyTabBusy() const;
    // Hands a worker's record to its tab; false when uMsg carries none.
    bool HandleConversionResult(duikit::UINT uMsg, duikit::WPARAM wParam);
    void OpenServicePage(const wchar_t* path);
    void BindPageCallbacks();
    // Identity, picture folder, title-bar buttons and the restore timer.
    void InitSignIn();
    std::wstring AccountPicturePathOf(const std::wstring& account) const;

    struct SignInState {
        bool signedIn = false;
        std::wstring account;
        std::wstring userId;
        std::wstring key;
        std::wstring pictureUrl;
    };

    const std::wstring m_configPath;
    std::wstring m_outputFolder;
    // Shared by the tabs; declared first, so it outlives their workers.
    std::unique_ptr<EnginePool> m_enginePool;
    // In the order of kTabTable.
    std::vector<std::unique_ptr<CConversionTab>> m_tabs;
    duikit::CTabLayoutUI* m_mainTab = nullptr;
    duikit::CTabLayoutUI* m_convTab = nullptr;
    CWkeWebkitUI* m_webView = nullptr;
    duikit::CControlUI* m_loadLayout = nullptr;
    duikit::CControlUI* m_loadingAnim = nullptr;
    duikit::CControlUI* m_loadingText = nullptr;
    duikit::CControlUI* m_loadErrorImage = nullptr;
    duikit::CControlUI* m_refreshButton = nullptr;
    CTrayIcon m_tray;
    SignInState m_signIn;
    ServiceIdentity m_identity;
    std::wstring m_pictureFolder;
    duikit::CControlUI* m_accountButton = nullptr;
    duikit::CControlUI* m_loginButton = nullptr;
    CMyCenterDlg* m_myCenter = nullptr;
};

// The main window's handle, set first thing when it initialises.
duikit::HWND GetMainWindow();
