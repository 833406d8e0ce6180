/*
 * Runs one update on its own thread, from closing other programs to reporting the result.
 * StartUpdateThread leads through Run to DownFileThreadProc, which waits, ends the listed
 * programs, installs, and finishes in Succeed or Fail. The stop signal is shared with the owner's
 * thread: it cuts the waits short and is polled by the installer.
 */
#include "CUpdateMgr.h"

#include "UpdateContext.h"
#include "UpdateInstaller.h"
#include "UpdatePaths.h"

#include "CLog.h"
#include "FileUtils.h"
#include "ModulePath.h"
#include "Process.h"
#include "ProcessUtils.h"

namespace {

constexpr wchar_t kSource[] = L"UpdateMgr.cpp";

}  // namespace

CUpdateMgr::CUpdateMgr(UpdateMgrOptions options) : m_options(std::move(options))
{
    if (m_options.signerExecutable.empty())
        m_options.signerExecutable = platform::GetModulePath();
}

CUpdateMgr::~CUpdateMgr()
{
    // The thread uses the options and the stop signal, so it must be joined before these members
    // are destroyed.
    StopUpdateThread();
}

bool CUpdateMgr::StartUpdateThread()
{
    static constexpr wchar_t kFunction[] = L"CUpdateMgr::StartUpdateThread";
    WriteLog(1, kSource, __LINE__, kFunction, L"%s 启动线程下载升级包", kFunction);
    // Set before the thread exists; set afterwards, it could overwrite the false that a quickly
    // finished Run has stored.
    m_running = true;
    if (Start())
        return true;
    m_running = false;
    WriteLog(3, kSource, __LINE__, kFunction, L"%s 创建线程失败", kFunction);
    return false;
}

void CUpdateMgr::StopUpdateThread()
{
    // The request must precede Join, which would otherwise wait for the whole update.
    m_stop.Request();
    Join();
}

void CUpdateMgr::Run()
{
    DownFileThreadProc(this);
    m_running = false;
}

int CUpdateMgr::DownFileThreadProc(CUpdateMgr* self)
{
    static constexpr wchar_t kFunction[] = L"CUpdateMgr::DownFileThreadProc";
    if (!self) {
        WriteLog(3, kSource, __LINE__, kFunction, L"%s 线程参数错误", kFunction);
        return -1;
    }
    UpdateStopSignal& stop = self->m_stop;
    if (!stop.SleepFor(self->m_options.initialWait))
        return 0;
    // Comes before the installation, which replaces files these programs may have in use.
    self->EndRunningPrograms();
    if (!PostUpdateStatus({kUpdateStatusStep, 10, L"开始升级..."}, self->m_options.firstStatusDelay, stop))
        return 0;

    const UpdatePaths paths = UpdatePathsFor(GetMainExeDir());
    UpdateInstaller installer(paths, self->m_options.signerExecutable);
    const bool installed = installer.Install([&stop] { return stop.Requested(); });
    WriteLog(1, kSource, __LINE__, kFunction, L"%s 解压文件 strZipFile=[%s] m_strMainExePath=[%s] ret=[%d]", kFunction,
             paths.package, paths.mainFolder, installed ? 1 : 0);
    // Closing the window during unpacking leaves the package for the next start.
    if (stop.Requested())
        return 0;
    if (installed) {
        // Recorded before Succeed, whose waits may be cut short by a stop although the files are
        // already in place.
        installer.RecordNewVersion();
        self->Succeed(paths.packageFolder);
    } else {
        self->Fail(paths.packageFolder);
    }
    return 0;
}

void CUpdateMgr::EndRunningPrograms() const
{
    for (const std::wstring& name : m_options.programsToEnd) {
        pid_t pid = 0;
        // A name without a running process is passed over.
        if (FindProcessByName(name, pid))
            platform::TerminateProcess(pid);
    }
}

void CUpdateMgr::Succeed(const std::wstring& packageFolder)
{
    // A stop during either wait returns with the package folder still there and no success posted.
    if (!PostUpdateStatus({kUpdateStatusStep, 100, L"解压完成..."}, m_options.stepDelay, m_stop) ||
        !m_stop.SleepFor(m_options.settleDelay))
        return;
    DeleteDirectoryTree(packageFolder);
    PostUpdateStatus({kUpdateStatusSuccess, 100, L"升级成功..."}, m_options.stepDelay, m_stop);
}

// A package that failed once fails again, so it goes even when the window is
// closed meanwhile: the converter must not hand it to the updater at every start.
void CUpdateMgr::Fail(const std::wstring& packageFolder)
{
    PostUpdateStatus({kUpdateStatusFailure, 100, L"解压失败..."}, m_options.stepDelay, m_stop);
    DeleteDirectoryTree(packageFolder);
}
