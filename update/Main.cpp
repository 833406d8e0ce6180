// Update.exe "<its own path>" "<main folder>": finishes an update the
// converter downloaded, from a temporary copy of the updater.
#include "CUpdateDlg.h"

#include "ProductKey.h"

#include "CCrashHandler.h"
#include "CLog.h"
#include "CMsgBoxDlg.h"
#include "FileUtils.h"
#include "PrivatePlaces.h"
#include "ProcessUtils.h"
#include "SingleInstance.h"
#include "StringUtils.h"
#include "TextEncoding.h"

#include "CPaintManagerUI.h"

#include <filesystem>

namespace {

constexpr int kExitWrongArguments = -1;
constexpr int kExitFailure = 1;

// A log folder that is not ours alone is refused; the updater then runs without a log.
void StartLog()
{
    const std::wstring folder = PrivateLogFolder();
    if (!folder.empty())
        CLog::Instance().Init(WideToAnsi(folder).c_str(), "update.log");
}

bool IsFolder(const std::wstring& path)
{
    std::error_code error;
    return std::filesystem::is_directory(platform::WideToUtf8(path), error);
}

}  // namespace

int main(int argc, char** argv)
{
    CCrashHandler crashHandler;
    // The start after a crash only shows the notice; the update is not resumed.
    if (const auto notice = CCrashHandler::TakeCrashNotice()) {
        CWinBaseEx::StartWindowKit(SkinProgram::Update);
        ShowMsgBox(nullptr, L"提示", *notice, kMsgBoxSingleOk);
        return 0;
    }
    // The window's title is also how a second updater finds this one.
    const std::wstring title = ReadAppName();
    if (EnsureSingleInstance(kUpdateMutexName, title))
        return 0;
    if (argc != 2)
        return kExitWrongArguments;
    std::error_code ignored;  // nothing is read from the current folder by a relative name
    std::filesystem::current_path(platform::WideToUtf8(GetModuleDir()), ignored);
    StartLog();

    const std::wstring mainFolder = AnsiToWide(argv[1]);
    if (!IsFolder(mainFolder)) {
        WriteLog(3, L"Main.cpp", __LINE__, L"main", L"strMainExeDir=%s", mainFolder);
        return kExitFailure;
    }

    CWinBaseEx::StartWindowKit(SkinProgram::Update);
    // Owned by itself from here on: it deletes itself after its last message,
    // also when it fails to build.
    auto* const window = new CUpdateDlg(mainFolder);
    if (!CWinBaseEx::ShowProgramWindow(window, title))
        return kExitFailure;
    duikit::CPaintManagerUI::MessageLoop();
    return 0;
}
