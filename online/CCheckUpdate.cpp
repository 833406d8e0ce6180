/*
 * Finds, downloads and hands over program updates in two halves that are joined only by what lies
 * in the staging folder. The check runs on a worker that shares a DownloadState with the object;
 * two atomic flags in it carry the stop request in and the running state out. The later half
 * copies the updater, launches it and watches it briefly while its caller waits, and failures are
 * counted in the ini beside the package until the limit removes both. Either half touches the
 * staging folder only where MayUpdateFrom allows it.
 */
#include "CCheckUpdate.h"

#include "CHttpMgr.h"
#include "CLog.h"
#include "ClusterCurl.h"
#include "CompareVersion.h"
#include "ConfigFile.h"
#include "FileUtils.h"
#include "PrivateFolder.h"
#include "Process.h"
#include "ProductKey.h"
#include "StringUtils.h"
#include "UpdateHandOff.h"
#include "UpdateStaging.h"
#include "WideFormat.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

constexpr wchar_t kSource[] = L"CheckUpdate.cpp";
constexpr wchar_t kUpdaterName[] = L"Update.exe";
constexpr wchar_t kThreadStartFailed[] = L"创建检测升级线程失败";
// The updater and the one library of ours it needs; system libraries are
// found where the system keeps them.
constexpr const wchar_t* kUpdaterFiles[] = {L"Update.exe", L"libduikit.so"};
constexpr int kMaxFailedHandOvers = 3;
constexpr auto kUpdaterWatchStep = std::chrono::milliseconds(50);

bool NeedsUpdate(const std::wstring& newVersion)
{
    const std::wstring installed = ReadVersionStr();
    // A positive result is read as the second argument being the greater one, so swapping the
    // arguments would offer older versions as updates.
    const bool newer = CompareVersion(installed, newVersion) > 0;
    WriteLog(1, kSource, __LINE__, L"CCheckUpdate::CheckNeedUpdate", L"%s strNowMajor=[%s] strNewMajor=[%s] bRet=[%d]",
             L"CCheckUpdate::CheckNeedUpdate", installed, newVersion, newer ? 1 : 0);
    return newer;
}

void EndProcessNamed(const wchar_t* exeName)
{
    if (const auto pid = platform::FindProcessByExeName(exeName))
        platform::TerminateProcess(*pid);
}

// The copy is a new file of ours alone: never written through a link or into
// a file someone else left there.
bool CopyIntoPrivateFolder(const std::wstring& from, const std::wstring& to)
{
    // The error_code overload turns a missing path into false instead of an exception, and folders
    // or devices are refused before anything is opened.
    std::error_code error;
    if (!std::filesystem::is_regular_file(WideToAnsi(from), error))
        return false;
    std::ifstream source(WideToAnsi(from), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    // A source that could not be opened and an empty one both give empty bytes; is_open tells them
    // apart. Mode 0700 lets the owner alone read, write and run the copy.
    return source.is_open() && !source.bad() && platform::WriteNewFile(WideToAnsi(to), 0700, bytes) == 0;
}

bool MayUpdateFrom(const std::wstring& programDir)
{
    return platform::MayWriteIn(WideToAnsi(programDir));
}

void LogThreadStartFailure(const wchar_t* function, int error)
{
    WriteLog(3, kSource, __LINE__, function, L"%s %s errorCode=[%d]", function, kThreadStartFailed, error);
}

}  // namespace

CCheckUpdate::CCheckUpdate(Options options)
    : m_options(std::move(options)), m_download(std::make_shared<DownloadState>())
{
    // The worker reads this copy and not the object's m_options, which lets it run on after the
    // object is gone.
    m_download->options = m_options;
}

CCheckUpdate::~CCheckUpdate()
{
    // Destroying a std::thread that is still joinable terminates the process, so the worker must
    // be joined or detached before the members go.
    EndWorkers();
}

bool CCheckUpdate::CheckNeedUpdate(const std::wstring& newVersion) const
{
    return NeedsUpdate(newVersion);
}

void CCheckUpdate::StartCheckDownUpdatePackThread()
{
    WriteLog(1, kSource, __LINE__, L"CCheckUpdate::StartCheckDownUpdatePackThread", L"start CheckDownUpdatePack ...");
    // A finished worker stays joinable until EndWorkers, so a second call does nothing even after
    // the download has ended. If the thread could not be started, the handle stays empty and a
    // later call tries again.
    if (m_downloadWorker.joinable())
        return;  // phase 1 runs once per start
    // Set before the thread exists: a quick worker could otherwise store false first and have it
    // overwritten with true, and EndWorkers would take a finished worker for a running one.
    m_download->running = true;
    try {
        m_downloadWorker = std::thread(&CCheckUpdate::DownPackThreadProc, m_download);
    } catch (const std::system_error& error) {
        m_download->running = false;
        LogThreadStartFailure(L"CCheckUpdate::StartCheckDownUpdatePackThread", error.code().value());
    }
}

bool CCheckUpdate::IsDownloadRunning() const
{
    return m_download->running;
}

void CCheckUpdate::DownPackThreadProc(const std::shared_ptr<DownloadState>& state)
{
    const std::wstring& programDir = state->options.programDir;
    // Each false result clears the staging folder, whether nothing newer was found, the transfer
    // failed or the version note could not be written, so no half-made package waits for the next
    // start.
    if (!CheckDownUpdatePack(*state) && MayUpdateFrom(programDir))
        DeleteDirectoryTree(UpdateStagingFolder(programDir));
    // Must stay the last step: EndWorkers joins once this is false, and then has only the thread's
    // return to wait for, not the deletion above.
    state->running = false;
}

bool CCheckUpdate::CheckDownUpdatePack()
{
    // Runs on the caller's thread with the worker's state, but neither sets the running flag nor
    // clears the folder after a failure; DownPackThreadProc does that.
    return CheckDownUpdatePack(*m_download);
}

bool CCheckUpdate::CheckDownUpdatePack(DownloadState& state)
{
    const std::wstring& programDir = state.options.programDir;
    std::wstring version;
    std::wstring packUrl;
    // Both texts start empty and GetMajor leaves them so when the query fails, so the comparison
    // below then gets an empty version.
    CHttpMgr::Instance()->GetMajor(version, packUrl, ConfigPathIn(programDir));
    if (!NeedsUpdate(version))
        return false;
    // The check still runs, so the log tells that a newer version exists; but
    // a user who may not write the program folder (root's install) could
    // neither stage the package there nor install it: that is for whoever
    // installed the program.
    if (!MayUpdateFrom(programDir)) {
        WriteLog(1, kSource, __LINE__, L"CCheckUpdate::CheckDownUpdatePack",
                 L"%s 当前用户不能写入程序目录,不下载升级包 szDir=[%s] versionStr=[%s]",
                 L"CCheckUpdate::CheckDownUpdatePack", programDir, version);
        return false;
    }
    if (packUrl.empty()) {
        WriteLog(3, kSource, __LINE__, L"CCheckUpdate::CheckDownUpdatePack", L"strDownZipUrl=%s", packUrl);
        return false;
    }
    if (state.options.endRunningUpdater)
        EndProcessNamed(kUpdaterName);

    const std::wstring staging = UpdateStagingFolder(programDir);
    // Emptying the folder drops an earlier package together with its ini and the failure count
    // kept there, so a new package starts uncounted.
    DeleteDirectoryTree(staging);
    CreateDirectoryTree(staging);

    ClusterCurl client;
    // EndWorkers sets this flag from another thread to break off the transfer. It lives in the
    // shared state, so it outlasts the client.
    client.SetStopFlag(&state.stop);
    const CurlResult result = client.downloadFile(WideToAnsi(packUrl), WideToAnsi(staging), kUpdatePackageName);
    if (result.code != 200) {
        WriteLog(3, kSource, __LINE__, L"CCheckUpdate::CheckDownUpdatePack", L"DownLoadFile url=%s error=%s", packUrl,
                 AnsiToWide(result.message));
        return false;
    }
    const std::wstring iniPath = UpdateIniPath(programDir);
    // Without its version note the updater could not record what it
    // installed, so a package without one does not count as downloaded.
    if (!WriteUpdateNoteVersion(iniPath, version)) {
        WriteLog(3, kSource, __LINE__, L"CCheckUpdate::CheckDownUpdatePack",
                 L"%s 版本写入ini文件失败 szUpdateIniFile=[%s]", L"CCheckUpdate::CheckDownUpdatePack", iniPath);
        return false;
    }
    WriteLog(1, kSource, __LINE__, L"CCheckUpdate::CheckDownUpdatePack",
             L"%s 版本写入ini文件 szUpdateIniFile=[%s], versionStr=[%s]", L"CCheckUpdate::CheckDownUpdatePack", iniPath,
             version);
    return true;
}

bool CCheckUpdate::StartUpdateThread()
{
    WriteLog(1, kSource, __LINE__, L"CCheckUpdate::StartUpdateThread", L"start update ...");
    // The updater could not replace a single file there (root's install used
    // by another account), and failures counted here would be this user's
    // alone: the package waits for whoever installed the program.
    if (!MayUpdateFrom(m_options.programDir)) {
        WriteLog(1, kSource, __LINE__, L"CCheckUpdate::StartUpdateThread",
                 L"%s 当前用户不能写入程序目录,不接手升级包 szDir=[%s]", L"CCheckUpdate::StartUpdateThread",
                 m_options.programDir);
        return false;
    }
    bool handedOver = false;
    std::thread worker;
    try {
        // A plain bool captured by reference is enough, because the join below comes before it is
        // read and before it leaves scope.
        worker = std::thread([this, &handedOver] { handedOver = UpdateThreadProc(); });
    } catch (const std::system_error& error) {
        // This return skips CountFailedHandOver, so a thread that could not start does not count
        // against the package.
        LogThreadStartFailure(L"CCheckUpdate::StartUpdateThread", error.code().value());
        return false;
    }
    worker.join();
    if (!handedOver)
        CountFailedHandOver();
    return handedOver;
}

bool CCheckUpdate::UpdateThreadProc()
{
    // The launch is tried only after every updater file was copied; a failure of either step
    // reaches CountFailedHandOver as false.
    const bool handedOver = UpateFunc() && StartUpdateExe();
    WriteLog(1, kSource, __LINE__, L"CCheckUpdate::UpdateThreadProc", L"%s 检测版本完成 线程threadid=[%d]退出",
             L"CCheckUpdate::UpdateThreadProc", static_cast<int>(gettid()));
    return handedOver;
}

// The package stays for the next start unless it failed often enough to be
// taken for one that never will work: the converter must not be locked out.
void CCheckUpdate::CountFailedHandOver() const
{
    const std::wstring iniPath = UpdateIniPath(m_options.programDir);
    const int failures = ReadFailedHandOvers(iniPath) + 1;
    // With a limit of 3, stored counts of 0 and 1 become 1 and 2 and the package stays; a stored 2
    // becomes 3 and the package is removed.
    const bool gaveUp = failures >= kMaxFailedHandOvers;
    if (gaveUp)
        DeleteDirectoryTree(UpdateStagingFolder(m_options.programDir));
    else if (!WriteFailedHandOvers(iniPath, failures))
        WriteLog(3, kSource, __LINE__, L"CCheckUpdate::StartUpdateThread",
                 L"%s 失败次数写入ini文件失败 szUpdateIniFile=[%s]", L"CCheckUpdate::StartUpdateThread", iniPath);
    WriteLog(3, kSource, __LINE__, L"CCheckUpdate::StartUpdateThread",
             L"%s 升级程序未能接手,正常启动 failures=[%d] removed=[%d]", L"CCheckUpdate::StartUpdateThread", failures,
             gaveUp ? 1 : 0);
}

std::wstring CCheckUpdate::PrivateUpdaterFolder() const
{
    // The leading :: picks the free function; without it the method would call itself without end.
    return ::PrivateUpdaterFolder();
}

bool CCheckUpdate::UpateFunc()
{
    if (m_options.endRunningUpdater)
        EndProcessNamed(kUpdaterName);
    const std::wstring privateFolder = PrivateUpdaterFolder();
    if (privateFolder.empty()) {
        WriteLog(3, kSource, __LINE__, L"CCheckUpdate::UpateFunc", L"%s 私有临时目录不可用",
                 L"CCheckUpdate::UpateFunc");
        return false;
    }
    // Cleared first because each copy below must be a new file, which a leftover from an earlier
    // start would prevent.
    DeleteDirectoryTree(privateFolder);
    if (platform::EnsurePrivateFolder(WideToAnsi(privateFolder)) != 0) {
        WriteLog(3, kSource, __LINE__, L"CCheckUpdate::UpateFunc", L"%s 创建目录失败 szDir=[%s]",
                 L"CCheckUpdate::UpateFunc", privateFolder);
        return false;
    }
    for (const wchar_t* name : kUpdaterFiles) {
        const std::wstring source = JoinPath(m_options.programDir, name);
        const std::wstring target = JoinPath(privateFolder, name);
        const bool copied = CopyIntoPrivateFolder(source, target);
        WriteLog(1, kSource, __LINE__, L"CCheckUpdate::UpateFunc",
                 L"%s 拷贝依赖szSourceFile=[%s], szDestFile=[%s] bRet=%d", L"CCheckUpdate::UpateFunc", source, target,
                 copied ? 1 : 0);
        if (!copied)
            return false;
    }
    return true;
}

std::wstring CCheckUpdate::UpdaterCommandLine() const
{
    // The quotes keep a path with spaces in one argument: a program folder /opt/My App arrives as
    // one text, not as two.
    return WideFormat(L"\"%s\" \"%s\"", JoinPath(PrivateUpdaterFolder(), kUpdaterName), m_options.programDir);
}

bool CCheckUpdate::StartUpdateExe()
{
    const std::wstring commandLine = UpdaterCommandLine();
    WriteLog(1, kSource, __LINE__, L"CCheckUpdate::StartUpdateExe", L"%s 启动升级 szCmd=[%s]",
             L"CCheckUpdate::StartUpdateExe", commandLine);
    const platform::LaunchResult launch = platform::StartProcess(commandLine);
    if (!launch.started())
        return false;
    // A healthy updater ends the converter itself; one that ends first without
    // taking the package has not taken over.
    const auto until = std::chrono::steady_clock::now() + m_options.updaterGrace;
    // With the default grace of 3000 ms and steps of 50 ms this looks about 60 times at most. A
    // grace of zero skips the loop and counts a mere start as success.
    while (std::chrono::steady_clock::now() < until) {
        // An early end is judged by the package. An updater that exits after 200 ms with the
        // package gone has done its work; with the package still pending the result is false and
        // the converter starts normally.
        if (platform::HasProcessEnded(launch.pid))
            return !IsUpdatePending(m_options.programDir);
        std::this_thread::sleep_for(kUpdaterWatchStep);
    }
    return true;
}

bool CCheckUpdate::EndWorkers()
{
    if (!m_downloadWorker.joinable())
        return false;
    // Set before running is read, so a worker that is left behind has been told to stop as well.
    m_download->stop = true;
    if (m_download->running) {
        // The worker's own shared pointer keeps the state alive from here on. The handle is now
        // empty, so a second call, such as the destructor's, returns false.
        m_downloadWorker.detach();
        return true;
    }
    m_downloadWorker.join();
    return false;
}
