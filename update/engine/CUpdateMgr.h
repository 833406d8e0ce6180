#pragma once

#include "UpdateStopSignal.h"

#include "ThreadHelper.h"

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

// What the update thread does besides installing; the defaults are the
// updater's, tests shorten the waits and leave other processes alone.
struct UpdateMgrOptions {
    std::chrono::milliseconds initialWait{1000};
    std::chrono::milliseconds firstStatusDelay{3000};
    std::chrono::milliseconds stepDelay{1000};
    std::chrono::milliseconds settleDelay{2000};
    // How long the window shows a failure before the converter starts again.
    std::chrono::milliseconds failureShown{2000};
    // Programs ended before unpacking; the first process of each name.
    std::vector<std::wstring> programsToEnd{L"Pictavo.exe", L"Uninst.exe"};
    // Whose signer the package must carry; empty means the running program.
    std::wstring signerExecutable;
};

// The update engine, owned by the updater window: one update thread that ends
// the converter and the uninstaller, installs the package waiting in the main
// folder (GetMainExeDir) and reports through PostUpdateStatus.
class CUpdateMgr : private ThreadHelper {
public:
    explicit CUpdateMgr(UpdateMgrOptions options = {});
    // Stops the thread at its next safe point and waits for it.
    ~CUpdateMgr() override;

    bool StartUpdateThread();
    // Asks the thread to stop and waits for it; a copy in progress is undone,
    // so the installation is never left half updated.
    void StopUpdateThread();
    bool IsUpdateThreadRunning() const { return m_running; }

    // The update thread's body; returns the thread's exit value.
    static int DownFileThreadProc(CUpdateMgr* self);

private:
    void Run() override;
    void EndRunningPrograms() const;
    void Succeed(const std::wstring& packageFolder);
    void Fail(const std::wstring& packageFolder);

    UpdateMgrOptions m_options;
    UpdateStopSignal m_stop;
    std::atomic<bool> m_running{false};
};
