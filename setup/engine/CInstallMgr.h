#pragma once

#include "Shortcut.h"
#include "StepProgress.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
    // Ends the installation after the file at hand; no record follows. Any thread.
    void RequestStop() { m_stopRequested = true; }

    // Where the entries go; the user's own desktop and applications folders
    // unless set. Tests running as root set folders of their own, since root's
    // applications folder is the system's.
    void SetShortcutFolders(const ShortcutFolders& folders) { m_shortcutFolders = folders; }
    // The programs ended before the copy (those that hold the installed
    // files) and the pause that lets their files go once any was ended.
    // Tests that must not end the machine's real programs name others.
    void SetProgramsToEnd(std::vector<std::wstring> names) { m_programsToEnd = std::move(names); }
    void SetReleasePause(std::chrono::milliseconds pause) { m_releasePause = pause; }

    // The longest path the copy takes; a longer one fails the copy.
    static constexpr size_t kMaxCopyPathChars = 511;
    // The longest text of a shortcut; with a longer one no shortcut is made.
    static constexpr size_t kMaxShortcutTextChars = 259;

private:
    static unsigned InstallProc(CInstallMgr* manager);
    bool CopyInstallFile(int step);
    bool WriteMachineInfo(int step);
    bool CopyDependFile(int step);
    bool AfterInstall(int step);
    // Copies the contents of source into destination, recursively.
    bool CoverFile(const std::wstring& destination, const std::wstring& source);
    void EndRunningPrograms();
    void PostStepProgress(int step, int status, const std::wstring& text);
    // Keeps path (below the installation folder) for the manifest.
    void NoteInstalled(const std::wstring& path);
    // Writes the manifest of the installation folder (InstallManifest.h).
    void RecordInstalledFiles();

    StepProgressSink m_sink;
    std::wstring m_installDir;
    std::wstring m_linkName;
    bool m_desktopShortcut = true;
    bool m_quickLaunchShortcut = true;
    std::optional<ShortcutFolders> m_shortcutFolders;
    std::vector<std::wstring> m_programsToEnd{L"Pictavo.exe", L"Uninst.exe", L"Update.exe"};
    std::chrono::milliseconds m_releasePause{3000};
    std::atomic<bool> m_stopRequested{false};
    std::thread m_thread;
    std::vector<std::string> m_installed;  // what the copy steps put in place, relative
};
