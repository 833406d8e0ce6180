#pragma once

#include "StepProgress.h"

#include <atomic>
#include <string>
#include <thread>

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
    // holds files the installation did not put there.
    bool KeptForeignFiles() const { return m_keptForeignFiles; }

    // Once the uninstaller is about to end: starts the detached script that
    // waits for this process to end, then removes what the running
    // uninstaller could not (itself, its libraries, folders left empty).
    // False when nothing could be started (then nothing more is removed).
    bool StartSelfRemoval();

private:
    // ... steps and helpers as the engine needs them

    StepProgressSink m_sink;
    std::wstring m_folder;
    std::atomic<bool> m_keptForeignFiles{false};
    std::thread m_thread;
};
