/*
 * Keeps the main folder and the status target behind one mutex for the two threads. Readers take
 * copies, so the lock is free again before a target runs, and a target may itself call these
 * functions.
 */
#include "UpdateContext.h"

#include <mutex>

namespace {

std::mutex g_mutex;
std::wstring g_mainExeDir;
UpdateStatusTarget g_statusTarget;

UpdateStatusTarget CurrentTarget()
{
    std::lock_guard lock(g_mutex);
    return g_statusTarget;
}

}  // namespace

void SetMainExeDir(const std::wstring& folder)
{
    std::lock_guard lock(g_mutex);
    g_mainExeDir = folder;
}

std::wstring GetMainExeDir()
{
    std::lock_guard lock(g_mutex);
    return g_mainExeDir;
}

void SetUpdateStatusTarget(UpdateStatusTarget target)
{
    std::lock_guard lock(g_mutex);
    g_statusTarget = std::move(target);
}

void ClearUpdateStatusTarget()
{
    SetUpdateStatusTarget(nullptr);
}

bool PostUpdateStatus(const UpdateStatus& status, std::chrono::milliseconds delay, UpdateStopSignal& stop)
{
    // Without a target the delay is skipped, yet a stop request is still reported.
    if (!CurrentTarget())
        return !stop.Requested();
    if (!stop.SleepFor(delay))
        return false;
    // Looked up again: the window may have gone during the wait.
    if (const UpdateStatusTarget target = CurrentTarget())
        target(std::make_unique<UpdateStatus>(status));
    return true;
}
