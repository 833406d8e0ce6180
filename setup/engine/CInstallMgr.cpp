#include "CInstallMgr.h"

#include "CFirewallSettings.h"
#include "CLog.h"
#include "ConfigFile.h"
#include "FileUtils.h"
#include "InstallManifest.h"
#include "OsInfo.h"
#include "PackageDescription.h"
#include "Process.h"
#include "ProcessUtils.h"
#include "ProductKey.h"
#include "RetryIo.h"
#include "StringUtils.h"
#include "UninstallEntry.h"
#include "WmiMachineInfo.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

std::wstring g_MachineId;

namespace {

constexpr wchar_t kSource[] = L"InstallMgr.cpp";
constexpr wchar_t kPayloadFolder[] = L"VelaInstaller";
constexpr std::chrono::milliseconds kStopCheckInterval{20};
// The libraries of the package that the installed programs load from their
// own folder: on Linux only the window kit, the rest comes from the system.
const wchar_t* const kDependFiles[] = {L"libduikit.so"};

// Numbers the copied files in the log lines, over the whole process.
std::atomic<int> g_copyCounter{0};

std::string Utf8(const std::wstring& text)
{
    return WideToAnsi(text);
}

bool FitsCopyBuffer(const std::wstring& path)
{
    return path.size() <= CInstallMgr::kMaxCopyPathChars;
}

// Copies a regular file's bytes and permission bits. The bytes are written
// beside the destination under a temporary name and renamed over it, so a
// destination that is a link is replaced rather than written through, and a
// program still running from the old file keeps its own copy. Set-id bits are
// never carried over: a root installation must not create set-id programs.
bool CopyRegularFile(const std::string& source, const std::string& destination, bool followLinks)
{
    const int in = platform::RetryOnInterrupt(
        [&] { return open(source.c_str(), O_RDONLY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW)); });
    if (in < 0)
        return false;
    struct stat info {};
    if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(in);
        return false;
    }
    const size_t slash = destination.rfind('/');
    std::string temporary =
        (slash == std::string::npos ? std::string(".") : destination.substr(0, slash)) + "/.pictavo-copy-XXXXXX";
    const int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = fchmod(out, info.st_mode & 0777) == 0;
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t got = platform::ReadSome(in, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = platform::WriteAll(out, buffer, static_cast<size_t>(got));
    }
    close(in);
    ok = close(out) == 0 && ok;
    if (ok)
        ok = rename(temporary.c_str(), destination.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

// A link of the payload is copied as the same link, never followed: versioned
// library names are links to their file, and a link that points out of the
// payload must not bring the file it points at into the installation.
bool CopyLink(const std::string& source, const std::string& destination)
{
    std::string target(4096, '\0');
    const ssize_t length = readlink(source.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<size_t>(length) >= target.size())
        return false;
    target.resize(static_cast<size_t>(length));
    struct stat existing {};
    if (lstat(destination.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode) || unlink(destination.c_str()) != 0)
            return false;
    }
    return symlink(target.c_str(), destination.c_str()) == 0;
}

// The destination's sub-folder: made when missing (one level, with the
// source's permission bits); an existing one must be a real folder, since a
// link there would carry the copy out of the installation folder.
bool EnsureSubFolder(const std::string& folder, mode_t sourceMode)
{
    struct stat existing {};
    if (lstat(folder.c_str(), &existing) == 0)
        return S_ISDIR(existing.st_mode);
    return mkdir(folder.c_str(), (sourceMode & 0777) | S_IRWXU) == 0;
}

}  // namespace

CInstallMgr::CInstallMgr(StepProgressSink sink) : m_sink(std::move(sink)) {}

CInstallMgr::~CInstallMgr()
{
    RequestStop();
    if (m_thread.joinable())
        m_thread.join();
}

bool CInstallMgr::BeginInstallThread()
{
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::BeginInstallThread", L"%s %s", L"CInstallMgr::BeginInstallThread",
             L"创建安装线程");
    if (m_thread.joinable())
        return false;
    try {
        m_thread = std::thread(&CInstallMgr::InstallProc, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

unsigned CInstallMgr::InstallProc(CInstallMgr* manager)
{
    const int threadId = static_cast<int>(gettid());
    if (!manager) {
        WriteLog(3, kSource, __LINE__, L"CInstallMgr::InstallProc", L"%s 线程参数有问题 threadid=[%d]",
                 L"CInstallMgr::InstallProc", threadId);
        return 0;
    }
    manager->IntallSoftware();
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::InstallProc", L"%s 安装完成 线程threadid=[%d]退出",
             L"CInstallMgr::InstallProc", threadId);
    return 0;
}

void CInstallMgr::IntallSoftware()
{
    PostStepProgress(5, 0, L"");
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::IntallSoftware", L"%s 安装step=5", L"CInstallMgr::IntallSoftware");
    EndRunningPrograms();
    // Closed while the ended programs let go of their files: nothing was touched yet.
    if (m_stopRequested)
        return;
    // What was copied is the installation's even when a later file failed:
    // the manifest is written once the copy steps are over, however they ended.
    if (!CopyInstallFile(20) || m_stopRequested) {
        RecordInstalledFiles();
        return;
    }
    WriteMachineInfo(20);
    const bool dependenciesCopied = !m_stopRequested && CopyDependFile(30);
    RecordInstalledFiles();
    if (!dependenciesCopied || m_stopRequested)
        return;
    AfterInstall(90);
}

void CInstallMgr::EndRunningPrograms()
{
    bool anyFound = false;
    for (const std::wstring& name : m_programsToEnd) {
        if (pid_t pid = 0; FindOwnProcessByName(name, pid)) {
            anyFound = true;
            platform::TerminateProcess(pid);
        }
    }
    // The killed programs' files are only let go once they are gone. The
    // window waits for this thread when it closes, so a stop ends the pause.
    if (!anyFound)
        return;
    const auto until = std::chrono::steady_clock::now() + m_releasePause;
    while (!m_stopRequested && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(kStopCheckInterval);
}

bool CInstallMgr::CopyInstallFile(int step)
{
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::CopyInstallFile", L"%s 安装step=%d", L"CInstallMgr::CopyInstallFile",
             step);
    if (CoverFile(m_installDir, kPayloadFolder)) {
        PostStepProgress(step, 0, L"拷贝文件完成");
        return true;
    }
    PostStepProgress(step, -1, L"拷贝文件失败");
    return false;
}

bool CInstallMgr::CoverFile(const std::wstring& destination, const std::wstring& source)
{
    if (!FitsCopyBuffer(source) || !FitsCopyBuffer(destination))
        return false;
    DIR* listing = opendir(Utf8(source).c_str());
    if (!listing)
        return false;
    bool ok = true;
    while (ok) {
        errno = 0;
        const dirent* entry = readdir(listing);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        const std::wstring name = AnsiToWide(entry->d_name);
        if (name == L"." || name == L"..")
            continue;
        if (m_stopRequested) {
            ok = false;
            break;
        }
        const std::wstring from = JoinPath(source, name);
        const std::wstring to = JoinPath(destination, name);
        if (!FitsCopyBuffer(from) || !FitsCopyBuffer(to)) {
            ok = false;
            break;
        }
        const std::string fromBytes = Utf8(from);
        const std::string toBytes = Utf8(to);
        struct stat info {};
        if (lstat(fromBytes.c_str(), &info) != 0) {
            ok = false;
            break;
        }
        if (S_ISDIR(info.st_mode)) {
            ok = EnsureSubFolder(toBytes, info.st_mode);
            if (ok)
                NoteInstalled(to);
            ok = ok && CoverFile(to, from);
            continue;
        }
        if (name.find(L"Setup.exe") != std::wstring::npos)
            continue;
        // Pipes, sockets and devices are not program files; reading a pipe
        // could wait for ever.
        if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            continue;
        const bool copied =
            S_ISLNK(info.st_mode) ? CopyLink(fromBytes, toBytes) : CopyRegularFile(fromBytes, toBytes, false);
        WriteLog(1, kSource, __LINE__, L"CInstallMgr::CoverFile", L"正在拷贝文件[%d] from=[%s] to=[%s] bRet=[%d]",
                 g_copyCounter.load(), from, to, copied ? 1 : 0);
        if (!copied) {
            ok = false;
            break;
        }
        NoteInstalled(to);
        ++g_copyCounter;
    }
    closedir(listing);
    return ok;
}

bool CInstallMgr::WriteMachineInfo(int step)
{
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::WriteMachineInfo", L"%s 安装step=%d",
             L"CInstallMgr::WriteMachineInfo", step);
    std::string osName;
    GetOsName(osName);
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::WriteMachineInfo", L"%s current system version=%s",
             L"CInstallMgr::WriteMachineInfo", AnsiToWide(osName));
    g_MachineId = ComputeMachineId();
    // Neither write decides the outcome: the identifier is statistics only.
    (void)WriteProductMachineId(g_MachineId);
    if (PathExistsLong(m_installDir, 0) != 0)
        MakeDirLong(m_installDir);
    (void)WriteConfigMachineId(ConfigPathIn(m_installDir), g_MachineId);
    PostStepProgress(step, 0, L"机器码生成完成");
    return true;
}

bool CInstallMgr::CopyDependFile(int step)
{
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::CopyDependFile", L"%s 安装step=%d", L"CInstallMgr::CopyDependFile",
             step);
    for (const wchar_t* name : kDependFiles) {
        const std::wstring sourceFile = std::wstring(L"./") + name;
        const std::wstring destFile = JoinPath(m_installDir, name);
        // The package's own library, so a link to it is followed.
        const bool copied = FitsCopyBuffer(destFile) && CopyRegularFile(Utf8(sourceFile), Utf8(destFile), true);
        WriteLog(1, kSource, __LINE__, L"CInstallMgr::CopyDependFile",
                 L"%s 拷贝依赖szSourceFile=[%s], szDestFile=[%s] bRet=%d", L"CInstallMgr::CopyDependFile", sourceFile,
                 destFile, copied ? 1 : 0);
        if (!copied) {
            PostStepProgress(step, -1, L"拷贝依赖文件失败");
            return false;
        }
        NoteInstalled(destFile);
    }
    PostStepProgress(step, 0, L"拷贝依赖文件完成");
    return true;
}

bool CInstallMgr::AfterInstall(int step)
{
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::AfterInstall", L"%s 安装step=%d", L"CInstallMgr::AfterInstall", step);
    PostStepProgress(step, 0, L"安装完成初始化");

    const std::wstring version = GetInstallVersionStr();
    const std::wstring channel = GetInstallChannel();
    const std::wstring appName = GetInstallAppName();
    // Failures here are not the user's to act on: the program runs without them.
    (void)WriteProductRecord({version, channel, m_installDir, appName});
    (void)WriteUninstallEntry(UninstallEntryFor(m_installDir, appName, version, kDefaultServiceHost));
    // The uninstaller reports to the same address, and has no install.ini.
    if (const std::wstring reportBase = GetReportUrlBase(); !reportBase.empty())
        (void)WriteReportUrlBase(ConfigPathIn(m_installDir), reportBase);

    ShortcutInfo info;
    info.name = m_linkName.empty() ? appName : m_linkName;
    info.target = JoinPath(m_installDir, L"Pictavo.exe");
    info.workingFolder = m_installDir;
    info.uninstallerTarget = JoinPath(m_installDir, L"Uninst.exe");
    // Menus show an entry without an icon as a blank sheet: the product's icon
    // makes both entries recognisable.
    info.iconFile = JoinPath(m_installDir, L"icon.ico");
    bool textsFit = true;
    for (const std::wstring* text :
         {&info.name, &info.target, &info.workingFolder, &info.uninstallerTarget, &info.iconFile})
        textsFit = textsFit && text->size() <= kMaxShortcutTextChars;

    {
        CFirewallSettings firewall;
        firewall.RemoveRule(appName);
        const bool added = firewall.AddApplicationRule(info.target, appName, info.target);
        WriteLog(1, kSource, __LINE__, L"CInstallMgr::AfterInstall", L"%s add firewall ret=%d", appName, added ? 1 : 0);
    }

    const ShortcutFolders folders = m_shortcutFolders ? *m_shortcutFolders : ShortcutFolders::OfThisUser();
    if (m_desktopShortcut) {
        const bool made = textsFit && CreateShortcut(info, CSIDL_DESKTOP, folders);
        WriteLog(1, kSource, __LINE__, L"CInstallMgr::AfterInstall", L"%s 创建桌面快捷方式 bRet=[%d]",
                 L"CInstallMgr::AfterInstall", made ? 1 : 0);
    }
    if (m_quickLaunchShortcut) {
        // Linux desktops have no quick-launch bar: this always reports false.
        const bool made = textsFit && CreateShortcut(info, CSIDL_APPDATA, folders);
        WriteLog(1, kSource, __LINE__, L"CInstallMgr::AfterInstall", L"%s 创建快速启动栏 bRet=[%d]",
                 L"CInstallMgr::AfterInstall", made ? 1 : 0);
    }
    const bool menu = textsFit && CreateShortcut(info, CSIDL_COMMON_STARTMENU, folders);
    WriteLog(1, kSource, __LINE__, L"CInstallMgr::AfterInstall", L"%s 创建开始菜单 bRet=[%d]",
             L"CInstallMgr::AfterInstall", menu ? 1 : 0);

    PostStepProgress(100, 0, L"安装完成");
    return true;
}

void CInstallMgr::NoteInstalled(const std::wstring& path)
{
    const std::wstring prefix = m_installDir.ends_with(L'/') ? m_installDir : m_installDir + L"/";
    if (path.compare(0, prefix.size(), prefix) == 0)
        m_installed.push_back(Utf8(path.substr(prefix.size())));
}

void CInstallMgr::RecordInstalledFiles()
{
    if (m_installed.empty())
        return;
    const std::wstring folder = m_installDir;
    // An installation over an earlier one owns what that one put there too.
    std::vector<std::string> entries = ReadInstallManifest(folder).value_or(std::vector<std::string>{});
    entries.insert(entries.end(), m_installed.begin(), m_installed.end());
    // A name holding a line break cannot be listed; the uninstaller leaves it.
    std::erase_if(entries, [](const std::string& entry) { return !IsInstallManifestEntry(entry); });
    const int error = WriteInstallManifest(folder, entries);
    WriteLog(error == 0 ? 1 : 3, kSource, __LINE__, L"CInstallMgr::RecordInstalledFiles",
             L"%s 写入安装清单 count=%d error=%d", L"CInstallMgr::RecordInstalledFiles",
             static_cast<int>(entries.size()), error);
}

void CInstallMgr::PostStepProgress(int step, int status, const std::wstring& text)
{
    // Once the window lets go of the manager, nobody is left to take records.
    if (!m_sink || m_stopRequested)
        return;
    auto record = std::make_unique<StepProgress>();
    record->step = step;
    record->status = status;
    record->text = text;
    m_sink(std::move(record));
}
