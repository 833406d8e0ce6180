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

#include <filesystem>

namespace {

// The log goes to standard error only: a log file would be one more thing
// left in the folder being removed.
void StartLog()
{
    CLog::Instance().SetDebugOutput(true);
    CLog::Instance().Start();
}

}  // namespace

int main()
{
    CCrashHandler crashHandler;
    // The start after a crash only shows the notice; nothing is removed.
    if (const auto notice = CCrashHandler::TakeCrashNotice()) {
        CWinBaseEx::StartWindowKit(SkinProgram::Uninst);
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
    CWinBaseEx::StartWindowKit(SkinProgram::Uninst);

    // Owned by itself from here on: it deletes itself after its last message,
    // also when it fails to build.
    auto* const window = new CUninstDlg;
    if (!CWinBaseEx::ShowProgramWindow(window, title))
        return 0;
    duikit::CPaintManagerUI::MessageLoop();
    return 0;
}
