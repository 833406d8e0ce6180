#pragma once

#include "Shortcut.h"
#include "StepProgress.h"

#include <atomic>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// Removes the installation the uninstaller lives in, on a thread of its own,
// and reports each step through the sink (records 5, 30, 60, 70, 80, 90, 100,
// at least 300 ms apart). Only what the installation owns is removed.
class CUninstMgr {
public:
    explicit CUninstMgr(StepProgressSink sink);
    // Waits for a running uninstallation to end.
    ~CUninstMgr();
    CUninstMgr(const CUninstMgr&) = delete;
    CUninstMgr& operator=(const CUninstMgr&) = delete;

    // The uninstaller's own folder, which is the installation folder.
    void SetFolder(const std::wstring& folder) { m_folder = folder; }
    const std::wstring& GetFolder() const { return m_folder; }

    // False when it could not be started or runs already.
    bool BeginUnInstallThread();

    // The step sequence, on the calling thread (the uninstall thread, or a test).
    void UnIntallSoftware();

    // After the record of step 100: true when the folder stays because it
    // holds files the installation did not put there (or because it is not
    // the recorded installation, so nothing of it was touched).
    bool KeptForeignFiles() const { return m_keptForeignFiles; }

    // Once the uninstaller is about to end: starts the detached script that
    // waits for this process to end, then removes what the running
    // uninstaller could not (itself, its libraries, folders left empty).
    // False when nothing could be started (then nothing more is removed).
    bool StartSelfRemoval();
    // The same, waiting for the given process instead of this one.
    bool StartSelfRemovalAfter(pid_t process);

    // For tests, which run as root or beside other installations: where the
    // shortcuts are, and which programs are ended first.
    void SetShortcutFolders(const ShortcutFolders& folders) { m_shortcutFolders = folders; }
    void SetProgramsToEnd(std::vector<std::wstring> names) { m_programsToEnd = std::move(names); }

    // The thread procedure; a null manager is only logged.
    static unsigned UninstProcThread(CUninstMgr* manager);

private:
    bool UnInstallDriver();
    bool DeleteLink();
    bool RemoveFirewall();
    bool DeleteRegedit();
    bool DeleleOtherFile();

    void EndRunningPrograms();
    // A step's log line ("%s ... step=%d" with the function) and its record.
    void BeginStep(const wchar_t* function, const wchar_t* logFormat, int step, const wchar_t* text);
    void PostStepProgress(int step, const std::wstring& text);
    std::wstring DriverToolPath() const;
    bool IsRecordedInstallation() const;

    StepProgressSink m_sink;
    std::wstring m_folder;
    std::atomic<bool> m_keptForeignFiles{false};
    std::thread m_thread;

    std::optional<ShortcutFolders> m_shortcutFolders;
    std::vector<std::wstring> m_programsToEnd{L"Pictavo.exe", L"Update.exe"};
    // Read before the key store is deleted: the folder the installation
    // recorded, and whether this folder is it.
    std::wstring m_recordedInstallDir;
    std::atomic<bool> m_removalAllowed{false};
};
