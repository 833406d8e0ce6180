#pragma once

#include "ProcessUtils.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

// Keeps the converter current in two phases that meet across a restart.
// Phase 1 (a background worker during a normal run) asks the service for the
// newest version and, when it is newer than the installed one, downloads the
// package into the program folder's "Update" folder with an "update.ini"
// naming its version. Phase 2 (at the next start, before any window) copies
// the updater into a private folder of the temporary folder, starts it there
// with the program folder, and lets the converter end.
class CCheckUpdate {
public:
    struct Options {
        std::wstring programDir = GetModuleDir();
        // Ending a running "Update.exe" first keeps a leftover updater from
        // holding the staging or private folder. Tests on a shared machine
        // turn it off so they cannot end an updater that is not theirs.
        bool endRunningUpdater = true;
        // An updater still running after this long has taken over (it ends
        // the converter itself after its first second).
        std::chrono::milliseconds updaterGrace{3000};
    };

    CCheckUpdate() : CCheckUpdate(Options{}) {}
    explicit CCheckUpdate(Options options);
    // Abandons a download worker that is still running (EndWorkers).
    ~CCheckUpdate();
    CCheckUpdate(const CCheckUpdate&) = delete;
    CCheckUpdate& operator=(const CCheckUpdate&) = delete;

    // True when newVersion is greater than the installed "version_str".
    bool CheckNeedUpdate(const std::wstring& newVersion) const;

    // Phase 1: starts the check-and-download worker and returns at once.
    void StartCheckDownUpdatePackThread();
    // The worker's body: true when a package and its update.ini are in place.
    // Blocks for as long as the transfers take; worker threads only.
    bool CheckDownUpdatePack();
    bool IsDownloadRunning() const;

    // Phase 2: runs the update worker and returns when it has ended. True
    // when the updater has taken over; false (logged, the failure counted)
    // when the converter should start normally. A user who may not write the
    // program folder leaves the package to whoever may: false at once,
    // logged, nothing counted.
    bool StartUpdateThread();
    // Fresh private copy of the updater and its library; false when the
    // private folder is refused or at the first file that could not be copied.
    bool UpateFunc();
    // Starts the private copy with its own path and the program folder; true
    // when it started and did not end within the grace time leaving the
    // package in place.
    bool StartUpdateExe();

    // At exit: tells a download still under way to stop. True when the
    // worker was still running and had to be left behind; it may still be
    // inside a transfer then, so the caller must end the process without
    // running static destructors under it. A partial download never takes
    // the package's name.
    bool EndWorkers();

    std::wstring PrivateUpdaterFolder() const;
    std::wstring UpdaterCommandLine() const;

private:
    // What the download worker needs, shared so that it may outlive the object.
    struct DownloadState {
        Options options;
        std::atomic<bool> stop{false};
        std::atomic<bool> running{false};
    };

    static bool CheckDownUpdatePack(DownloadState& state);
    static void DownPackThreadProc(const std::shared_ptr<DownloadState>& state);
    bool UpdateThreadProc();
    void CountFailedHandOver() const;
    void EndRunningUpdater() const;

    const Options m_options;
    std::shared_ptr<DownloadState> m_download;
    std::thread m_downloadWorker;
};
