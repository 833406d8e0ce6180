// Start-up of the converter: one instance only, then the kit, the log,
// ImageMagick and the web-view kit, the main window and its message loop.
#include "CCheckUpdate.h"
#include "CCrashHandler.h"
#include "CLog.h"
#include "CMainDlg.h"
#include "CMsgBoxDlg.h"
#include "CWebViewKit.h"
#include "CWndShadow.h"
#include "ConfigFile.h"
#include "MagickRuntime.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "ProcessUtils.h"
#include "ProductKey.h"
#include "Profile.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "StringUtils.h"
#include "UpdateStaging.h"
#include "WindowApi.h"

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr duikit::DWORD kMainStyle = 0x10CF0000;    // visible, overlapped window
constexpr duikit::DWORD kMainExStyle = 0x00060000;  // static edge, task bar button

// Runs the main window until the converter quits; the window is gone afterwards.
void RunMainWindow(const std::wstring& appName, const std::wstring& configPath)
{
    auto* mainDlg = new CMainDlg(configPath);
    const duikit::HWND hwnd = mainDlg->Create(nullptr, appName.c_str(), kMainStyle, kMainExStyle, 0, 0, 720, 470);
    if (!hwnd) {
        delete mainDlg;
        return;
    }
    mainDlg->CenterWindow();
    mainDlg->ShowWindow(true, true);
    duikit::CPaintManagerUI::MessageLoop();
    // Destroying the window ends the conversion workers before ImageMagick goes.
    if (duikit::IsWindow(hwnd))
        duikit::DestroyWindow(hwnd);
    duikit::PumpPendingMessages();
}

}  // namespace

// True unless started by the updater with "-run update".
bool RunUpdateFlag = true;

int main(int argc, char** argv)
{
    CCrashHandler crashHandler;
    // The start after a crash only shows the notice; it comes before the
    // single-instance test because the crashed process may not be gone yet.
    if (const auto notice = CCrashHandler::TakeCrashNotice()) {
        duikit::CPaintManagerUI::SetInstance(nullptr);
        ShowMsgBox(nullptr, *notice, kMsgBoxSingleOk);
        return 0;
    }
    const std::wstring appName = ReadAppName();
    if (EnsureSingleInstance(kConverterMutexName, appName))
        return 0;
    RunUpdateFlag = ParseRunUpdateArgs(std::vector<std::string>(argv, argv + argc));

    const std::wstring programFolder = GetModuleDir();
    if (::chdir(WideToAnsi(programFolder).c_str()) != 0) {
        // The program folder is only a convenience as working folder; every path used is absolute.
    }
    duikit::CPaintManagerUI::SetInstance(nullptr);
    duikit::CPaintManagerUI::SetResourcePath(duikit::CPaintManagerUI::GetInstancePath() + L"skin");
    duikit::CWndShadow::Initialize(nullptr);

    const std::wstring configPath = GetConfigPath();
    CLog::Instance().Init(WideToAnsi(LogFolderFor(programFolder)).c_str(), nullptr);
    CLog::Instance().SetLevel(ReadLogLevel(configPath));

    // A downloaded update package is handed to the updater here, before any
    // window exists; the process then ends without one. When the hand-over
    // fails, the converter starts as if no package were waiting.
    CCheckUpdate checkUpdate;
    const bool handedOver = IsUpdatePending() && checkUpdate.StartUpdateThread();
    if (!handedOver) {
        MagickRuntime magick;
        if (!magick.IsReady()) {
            WriteLog(3, L"Main.cpp", __LINE__, L"WinMain", L"%s ImageMagick not ready: %s", L"WinMain",
                     AnsiToWide(magick.Problem()));
            // Said once, here: otherwise every row would just fail.
            ShowMsgBox(nullptr, MagickUnavailableMessage(magick.Problem()), kMsgBoxSingleOk);
        }
        CWebViewKit webView;
        if (webView.Bind(WideToAnsi(programFolder) + "/libwebview.so", ShowMissingWebViewEntryPoint))
            webView.AllowBindingHost(ReadServiceHost(configPath));
        else if (!webView.Problem().empty())
            WriteLog(3, L"Main.cpp", __LINE__, L"WinMain", L"%s web view unavailable: %s", L"WinMain",
                     AnsiToWide(webView.Problem()));
        // The background update check starts here when RunUpdateFlag is set.
        if (RunUpdateFlag)
            checkUpdate.StartCheckDownUpdatePackThread();
        RunMainWindow(appName, configPath);
        webView.Shutdown();
    }
    WriteLog(1, L"Main.cpp", __LINE__, L"WinMain", L"%s 程序已退出！！！", L"WinMain");
    // A download worker left inside a transfer must not meet static destructors.
    if (checkUpdate.EndWorkers()) {
        CLog::Instance().WaitIdle(std::chrono::seconds(2));
        std::_Exit(0);
    }
    return 0;
}
