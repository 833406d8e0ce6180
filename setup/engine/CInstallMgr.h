#pragma once

#include "StepProgress.h"

#include <atomic>
#include <string>
#include <thread>

// The machine identifier computed by the install thread; read by the window
// only while handling records that follow the one of the step that set it.
extern std::wstring g_MachineId;

// Runs the installation on a thread of its own, once the window has settled
// the installation folder, and reports each step through the sink.
class CInstallMgr {
public:
    explicit CInstallMgr(StepProgressSink sink);
    // Stops a running installation after the file at hand and waits for it.
    ~CInstallMgr();
    CInstallMgr(const CInstallMgr&) = delete;
    CInstallMgr& operator=(const CInstallMgr&) = delete;

    void SetInstallDir(const std::wstring& folder) { m_installDir = folder; }
    const std::wstring& GetInstallDir() const { return m_installDir; }
    void SetLinkName(const std::wstring& name) { m_linkName = name; }
    void SetDesktopShortcut(bool create) { m_desktopShortcut = create; }
    void SetQuickLaunchShortcut(bool create) { m_quickLaunchShortcut = create; }

    // Starts the install thread; false when it could not be started or runs already.
    bool BeginInstallThread();

    // The step sequence, on the calling thread (the install thread, or a test).
    void IntallSoftware();

private:
    // ... steps and helpers as the engine needs them

    StepProgressSink m_sink;
    std::wstring m_installDir;
    std::wstring m_linkName;
    bool m_desktopShortcut = true;
    bool m_quickLaunchShortcut = true;
    std::atomic<bool> m_stopRequested{false};
    std::thread m_thread;
};
