#pragma once

#include "UpdateStatus.h"
#include "UpdateStopSignal.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The values the updater's two threads share: the main folder, written by the
// window before the update thread starts, and the status target, the window
// that receives the records (set while that window exists).

void SetMainExeDir(const std::wstring& folder);
std::wstring GetMainExeDir();

// Hands a record to the window; the window (or its kit) frees it.
using UpdateStatusTarget = std::function<void(std::unique_ptr<UpdateStatus>)>;
void SetUpdateStatusTarget(UpdateStatusTarget target);
void ClearUpdateStatusTarget();

// Does nothing without a target. Otherwise waits for delay, then hands a heap
// copy of status to the target. False when stop was requested during the
// wait; nothing is posted then.
bool PostUpdateStatus(const UpdateStatus& status, std::chrono::milliseconds delay, UpdateStopSignal& stop);
