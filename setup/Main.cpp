// Setup.exe: installs the program tree of its package folder.
#include "CSetupDlg.h"

#include "PackageDescription.h"
#include "ParentProcess.h"

#include "CHttpMgr.h"

#include "CCrashHandler.h"
#include "CLog.h"
#include "CMsgBoxDlg.h"
#include "PrivatePlaces.h"
#include "ProcessUtils.h"
#include "SingleInstance.h"
#include "StringUtils.h"
#include "TextEncoding.h"

#include "CPaintManagerUI.h"

#include <cerrno>
#include <filesystem>

namespace {

constexpr int kReportConnectSeconds = 5;
constexpr int kReportTotalSeconds = 15;

// A log folder that is not ours alone is refused; the installer then runs without a log.
void StartLog()
{
    const std::wstring folder = PrivateLogFolder();
    if (!folder.empty())
        CLog::Instance().Init(WideToAnsi(folder).c_str(), "install.log");
}

// The install report is fire-and-forget: it must never keep the installer
// waiting, and nobody reads its failures.
void StartReporting()
{
    CHttpMgr::SetRequestTimeouts(kReportConnectSeconds, kReportTotalSeconds);
    CHttpMgr::SetQuietFailures(true);
}

// A package handed out by a partner program carries its channel in that program's name.
void RememberParent()
{
    pid_t parent = 0;
    std::wstring image;
    GetParentPIDAndName(parent, image);
    if (parent == 0) {
        WriteLog(3, L"Main.cpp", __LINE__, L"WinMain", L"GetParentPIDAndName--> err code: %d", errno);
        return;
    }
    SetParentName(ParentNameFromImage(image));
}

}  // namespace

int main()
{
    CCrashHandler crashHandler;
    // The start after a crash only shows the notice; nothing is installed.
    if (const auto notice = CCrashHandler::TakeCrashNotice()) {
        CWinBaseEx::StartWindowKit(SkinProgram::Setup);
        ShowMsgBox(nullptr, L"提示", *notice, kMsgBoxSingleOk);
        return 0;
    }
    // The window's title is also how a second installer finds this one.
    const std::wstring title = GetSetupTitle();
    if (EnsureSingleInstance(kSetupMutexName, title))
        return 0;
    const std::wstring packageFolder = GetModuleDir();
    std::error_code ignored;  // the package is found by absolute paths from here on
    std::filesystem::current_path(platform::WideToUtf8(packageFolder), ignored);
    SetPackageFolder(packageFolder);
    CWinBaseEx::StartWindowKit(SkinProgram::Setup);
    StartLog();
    RememberParent();
    StartReporting();

    // Owned by itself from here on: it deletes itself after its last message,
    // also when it fails to build.
    auto* const window = new CSetupDlg;
    if (!CWinBaseEx::ShowProgramWindow(window, title))
        return 0;
    duikit::CPaintManagerUI::MessageLoop();
    return 0;
}
