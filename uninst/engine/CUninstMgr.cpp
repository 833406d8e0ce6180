/*
 * Removes an installation in a fixed sequence of steps on a worker thread and sends a progress
 * record through the sink for each. Whether files may be deleted is decided once, at the start:
 * the uninstaller's folder must resolve to the same path as the recorded one. The file step and
 * the later self-removal both obey that stored decision, so self-removal works only after the
 * sequence has run. What the running uninstaller still holds is left to a shell script that
 * outlives it.
 */
#include "CUninstMgr.h"

#include "CFirewallSettings.h"
#include "CLog.h"
#include "CommandLine.h"
#include "DetachedProcess.h"
#include "FileUtils.h"
#include "OsInfo.h"
#include "OwnedEntries.h"
#include "PrivateFolder.h"
#include "PrivatePlaces.h"
#include "Process.h"
#include "ProcessUtils.h"
#include "ProductKey.h"
#include "TextEncoding.h"
#include "UninstallEntry.h"
#include "UninstallScript.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr wchar_t kSource[] = L"UninstMgr.cpp";
constexpr wchar_t kDriverHardwareId[] = L"tap0901";
// The rule the virtual network adapter's service was allowed through with.
constexpr wchar_t kAdapterRule[] = L"acce_halden";
constexpr std::chrono::milliseconds kPostDelay{300};

std::string Utf8(const std::wstring& text)
{
    return platform::WideToUtf8(text);
}

// Resolves links and relative parts so that two spellings of one folder compare equal. The path
// must exist; on any error the result is empty, which callers have to test for.
fs::path Canonical(const std::wstring& path)
{
    std::error_code error;
    fs::path canonical = fs::canonical(Utf8(path), error);
    return error ? fs::path() : canonical;
}

// Written beside its place and renamed over it, so a script left by an
// earlier run (or a link in its place) is replaced whole and never written
// through.
bool WriteScript(const std::string& path, const std::string& text)
{
    const std::string fresh = path + ".new-" + std::to_string(getpid());
    unlink(fresh.c_str());
    if (platform::WriteNewFile(fresh, 0600, text) != 0)
        return false;
    // Both names lie in the same folder, so the rename stays within one file system and replaces
    // the old script in one step.
    if (rename(fresh.c_str(), path.c_str()) == 0)
        return true;
    unlink(fresh.c_str());
    return false;
}

}  // namespace

CUninstMgr::CUninstMgr(StepProgressSink sink) : m_sink(std::move(sink)) {}

CUninstMgr::~CUninstMgr()
{
    // Destroying a joinable std::thread would end the program, and the thread uses this object's
    // members until it returns.
    if (m_thread.joinable())
        m_thread.join();
}

bool CUninstMgr::BeginUnInstallThread()
{
    WriteLog(1, kSource, __LINE__, L"CUninstMgr::BeginUnInstallThread", L"%s %s", L"CUninstMgr::BeginUnInstallThread",
             L"创建卸载线程");
    // A thread stays joinable after its function has returned, and only the destructor joins it.
    // One manager therefore starts at most one uninstallation, even after the first has finished.
    if (m_thread.joinable())
        return false;
    try {
        m_thread = std::thread(&CUninstMgr::UninstProcThread, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

unsigned CUninstMgr::UninstProcThread(CUninstMgr* manager)
{
    const int threadId = static_cast<int>(gettid());
    if (!manager) {
        WriteLog(1, kSource, __LINE__, L"CUninstMgr::UninstProcThread", L"%s 线程参数有问题 threadid=[%d]",
                 L"CUninstMgr::UninstProcThread", threadId);
        return 0;
    }
    manager->UnIntallSoftware();
    WriteLog(1, kSource, __LINE__, L"CUninstMgr::UninstProcThread", L"%s 卸载完成 线程threadid=[%d]退出",
             L"CUninstMgr::UninstProcThread", threadId);
    return 0;
}

void CUninstMgr::UnIntallSoftware()
{
    // The key store says where the installation is; it is gone after step 80.
    m_recordedInstallDir = ReadInstallDir();
    // Needs SetFolder to have been called. The result is atomic because StartSelfRemovalAfter may
    // read it from another thread.
    m_removalAllowed = IsRecordedInstallation();
    EndRunningPrograms();
    PostStepProgress(5, L"开始卸载");
    WriteLog(1, kSource, __LINE__, L"CUninstMgr::UnIntallSoftware", L"%s 卸载step=5", L"CUninstMgr::UnIntallSoftware");
    // The driver tool lies inside the folder, so this has to run before DeleleOtherFile. The
    // steps' results are not looked at: a step that achieves nothing does not stop the following
    // ones.
    UnInstallDriver();
    DeleteLink();
    RemoveFirewall();
    DeleteRegedit();
    DeleleOtherFile();
    PostStepProgress(100, L"卸载完成");
    WriteLog(1, kSource, __LINE__, L"CUninstMgr::UnIntallSoftware", L"%s 卸载step=100",
             L"CUninstMgr::UnIntallSoftware");
}

void CUninstMgr::EndRunningPrograms()
{
    // Ends at most one process for each name.
    for (const std::wstring& name : m_programsToEnd) {
        pid_t pid = 0;
        if (FindOwnProcessByName(name, pid))
            platform::TerminateProcess(pid);
    }
}

std::wstring CUninstMgr::DriverToolPath() const
{
    const int kind = GetOsKind();
    const bool xp = kind <= 3;
    // Kinds up to 3 use the xp folder with devcon.exe; 4 to 11 use win7 and 12 upwards win10, both
    // with tapinstall.exe.
    const std::wstring system = kind >= 12 ? L"win10" : xp ? L"xp" : L"win7";
    const std::wstring folder = JoinPath(JoinPath(JoinPath(m_folder, L"driver"), system), IsWow64() ? L"x64" : L"x86");
    return JoinPath(folder, xp ? L"devcon.exe" : L"tapinstall.exe");
}

bool CUninstMgr::UnInstallDriver()
{
    BeginStep(L"CUninstMgr::UnInstallDriver", L"%s 卸载驱动 step=%d", 30, L"卸载驱动");
    // A tool path the command line cannot carry is as good as a missing tool.
    const std::optional<std::wstring> tool = platform::QuoteProgramName(DriverToolPath());
    std::wstring command = tool ? *tool + L" remove " + kDriverHardwareId : std::wstring();
    // An overlong command is dropped whole, since a shortened one could lose its arguments. With
    // an empty command nothing is launched and the log shows exit code -1.
    if (command.size() > 1023)
        command.clear();
    int exitCode = -1;
    if (!command.empty())
        LaunchProcessAndWait(command, exitCode);
    WriteLog(1, kSource, __LINE__, L"CUninstMgr::UnInstallDriver", L"%s 卸载驱动 cmd=[%s] dwExitCode=[%d]",
             L"CUninstMgr::UnInstallDriver", command, exitCode);
    return true;
}

bool CUninstMgr::DeleteLink()
{
    BeginStep(L"CUninstMgr::DeleteLink", L"%s 删除快捷方式、启动栏和开始菜单 step=%d", 60, L"删除快捷方式");
    const std::wstring appName = ReadAppName();
    const ShortcutFolders folders = m_shortcutFolders ? *m_shortcutFolders : ShortcutFolders::OfThisUser();
    for (const int folder : {CSIDL_DESKTOP, CSIDL_APPDATA, CSIDL_COMMON_STARTMENU})
        DeleteShortcut(appName, folder, folders);
    return true;
}

bool CUninstMgr::RemoveFirewall()
{
    BeginStep(L"CUninstMgr::RemoveFirewall", L"%s 移除防火墙 step=%d", 70, L"移除防火墙");
    CFirewallSettings firewall;
    firewall.RemoveRule(ReadAppName());
    firewall.RemoveRule(kAdapterRule);
    return true;
}

bool CUninstMgr::DeleteRegedit()
{
    BeginStep(L"CUninstMgr::DeleteRegedit", L"%s 删除注册表信息 step=%d", 80, L"删除注册表信息");
    // A key that is already gone is no failure of the uninstallation.
    (void)DeleteProductKey();
    (void)DeleteUninstallEntry();
    return true;
}

bool CUninstMgr::DeleleOtherFile()
{
    BeginStep(L"CUninstMgr::DeleleOtherFile", L"%s 删除文件step=%d", 90, L"删除文件");
    // Nothing in the folder is touched, but the flag is set all the same so that the window tells
    // the user the folder was kept.
    if (!m_removalAllowed) {
        WriteLog(1, kSource, __LINE__, L"CUninstMgr::DeleleOtherFile",
                 L"%s 不是安装目录,不删除 folder=[%s] installDir=[%s]", L"CUninstMgr::DeleleOtherFile", m_folder,
                 m_recordedInstallDir);
        m_keptForeignFiles = true;
        return true;
    }
    const std::string folder = Canonical(m_folder).string();
    // Taken before anything is deleted; the loops below and the search for foreign entries all
    // work from this one list.
    const OwnedEntries owned = FindOwnedEntries(folder);
    for (const std::string& file : owned.files) {
        // The manifest stays until the script has removed the rest.
        if (IsHeldByUninstaller(file) || IsManifestOwnName(file))
            continue;
        if (!RemoveOwnedFile(folder, file))
            WriteLog(1, kSource, __LINE__, L"CUninstMgr::DeleleOtherFile", L"%s 删除失败 file=[%s] errno=%d",
                     L"CUninstMgr::DeleleOtherFile", platform::Utf8ToWide(file), errno);
    }
    for (const std::string& tree : owned.trees)
        DeleteDirectoryTree(platform::Utf8ToWide(folder + "/" + tree));
    // Comes after the files and trees, because a folder can go only once it is empty. One that
    // still holds a user's file stays.
    for (const std::string& inner : owned.folders)
        RemoveOwnedFolderIfEmpty(folder, inner);
    const std::vector<std::string> foreign = ForeignEntries(folder, owned);
    m_keptForeignFiles = !foreign.empty();
    for (const std::string& entry : foreign)
        WriteLog(1, kSource, __LINE__, L"CUninstMgr::DeleleOtherFile", L"%s 保留用户文件 file=[%s]",
                 L"CUninstMgr::DeleleOtherFile", platform::Utf8ToWide(entry));
    return true;
}

bool CUninstMgr::IsRecordedInstallation() const
{
    const fs::path folder = Canonical(m_folder);
    // Without the test for an empty folder, two paths that both fail to resolve would compare
    // equal and permit the removal.
    return !folder.empty() && !m_recordedInstallDir.empty() && folder == Canonical(m_recordedInstallDir);
}

// logFormat must take a string and then an integer, the order in which the function name and step
// are passed.
void CUninstMgr::BeginStep(const wchar_t* function, const wchar_t* logFormat, int step, const wchar_t* text)
{
    WriteLog(1, kSource, __LINE__, function, logFormat, function, step);
    PostStepProgress(step, text);
}

void CUninstMgr::PostStepProgress(int step, const std::wstring& text)
{
    if (!m_sink)
        return;
    // The wait precedes every record, so the seven records of a full run take at least 2.1
    // seconds. Without a sink there is no wait at all.
    std::this_thread::sleep_for(kPostDelay);
    auto record = std::make_unique<StepProgress>();
    record->step = step;
    // The window takes status 0 together with step 100 as the end of the uninstallation.
    record->status = 0;
    record->text = text;
    m_sink(std::move(record));
}

bool CUninstMgr::StartSelfRemoval()
{
    return StartSelfRemovalAfter(getpid());
}

bool CUninstMgr::StartSelfRemovalAfter(pid_t process)
{
    // Also false before UnIntallSoftware has run, since the flag starts out false.
    if (!m_removalAllowed)
        return false;
    const std::string script = Utf8(SelfRemovalScriptPath());
    const fs::path folder = Canonical(m_folder);
    if (script.empty() || folder.empty())
        return false;
    // Listed afresh: DeleleOtherFile has removed most entries by now but left the manifest and the
    // files the uninstaller holds.
    const OwnedEntries owned = FindOwnedEntries(folder.string());
    if (!WriteScript(script, ComposeUninstallScript(process, folder.string(), owned, script)))
        return false;
    // Given as the working folder so that the shell does not start in the uninstaller's current
    // folder, which Main.cpp sets to the installation being removed. The script is an argument to
    // /bin/sh, so its 0600 mode needs no execute bit.
    const fs::path scriptFolder = fs::path(script).parent_path();
    return platform::StartDetachedProgram({"/bin/sh", script}, scriptFolder.string()).started();
}
