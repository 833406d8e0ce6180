// Uninst.exe: removes the installation it lives in.
#include "CUninstDlg.h"

#include "ProductKey.h"

#include "CCrashHandler.h"
#include "CLog.h"
#include "CMsgBoxDlg.h"
#include "ProcessUtils.h"
#include "SingleInstance.h"

#include "TextEncoding.h"

#include "CPaintManagerUI.h"
#include "CWndShadow.h"

#include <filesystem>

namespace {

constexpr duikit::DWORD kWindowStyle = 0x10CF0000;
constexpr duikit::DWORD kWindowExStyle = 0x60000;

// The log goes to standard error only: a log file would be one more thing
// left in the folder being removed.
void StartLog()
{
    CLog::Instance().SetDebugOutput(true);
    CLog::Instance().Start();
}

void StartWindowKit()
{
    duikit::CPaintManagerUI::SetInstance(nullptr);
    CWinBaseEx::SetProgram(SkinProgram::Uninst);
    duikit::CWndShadow::Initialize(nullptr);
}

}  // namespace

int main()
{
    CCrashHandler crashHandler;
    // The start after a crash only shows the notice; nothing is removed.
    if (const auto notice = CCrashHandler::TakeCrashNotice()) {
        StartWindowKit();
        ShowMsgBox(nullptr, L"提示", *notice, kMsgBoxSingleOk);
        return 0;
    }
    // The window's title is also how a second uninstaller finds this one.
    const std::wstring title = ReadAppName() + L"卸载程序";
    if (EnsureSingleInstance(kUninstMutexName, title))
        return 0;
    std::error_code ignored;  // nothing is read from the current folder by a relative name
    std::filesystem::current_path(platform::WideToUtf8(GetModuleDir()), ignored);
    StartLog();
    StartWindowKit();

    // Owned by itself from here on: it deletes itself after its last message,
    // also when it fails to build.
    auto* const window = new CUninstDlg;
    if (!window->Create(nullptr, title.c_str(), kWindowStyle, kWindowExStyle, 0, 0, 710, 470))
        return 0;
    window->CenterWindow();
    window->ShowWindow(true);
    duikit::CPaintManagerUI::MessageLoop();
    return 0;
}
