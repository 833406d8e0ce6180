#pragma once

#include "AutoResetEvent.h"
#include "ConversionItem.h"
#include "ConversionResult.h"
#include "JobQueue.h"
#include "ThreadHelper.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Set once when the converter shuts down: a converting worker then ends after
// the item it holds, a waiting one when Shutdown closes its wake-up.
extern std::atomic<bool> g_ExitFlag;

// Receives the record of each finished item, on the worker's thread; the
// receiver owns the record (the main window posts it to itself).
using ResultSink = std::function<void(std::unique_ptr<ConversionResult>)>;

// Called on a worker's thread with each item just before it is converted.
using ItemGate = std::function<void(const ConversionItem&)>;

// The background worker of one tab. Woken by a start, it converts the items of
// its queue one after the other (the normal and HEIC tabs with ConvertImage,
// the compression tab with CompressImage) and hands a record per item to its
// sink. It knows nothing of windows.
class ConversionWorker : private ThreadHelper {
public:
    ConversionWorker(TabKind tab, ResultSink sink);
    // Shuts the worker down if that has not happened yet.
    ~ConversionWorker() override;

    // The calls below are for the main thread.

    // Starts the thread, which then waits for work; logs and returns false
    // when the thread cannot be created.
    bool Launch();
    // Queues copies of items for the tab's run number `run` writing into
    // outputFolder and wakes the worker. A run still under way is replaced
    // from its next item on; its records carry its own run number. Lowers the
    // stop flag first, so a start after a cancel works again.
    void StartConversion(const std::vector<ConversionItem>& items, const std::wstring& outputFolder,
                         std::uint32_t run = 0);
    // Raises the stop flag: the worker finishes the item it holds, hands in
    // its record and goes back to waiting. Items it did not reach get no record.
    void CancelConversion();
    // Ends the worker after the item it holds and waits for its thread.
    void Shutdown();

    // Test seam: every worker of the process passes each item through `gate`
    // (null: none), so a test can hold a run at a known item without timing.
    static void SetItemGate(ItemGate gate);

protected:
    // The worker procedure; runs on the worker thread only.
    void Run() override;

private:
    // The item loop of one wake-up; false when the worker should end.
    bool ConvertQueuedItems();
    std::unique_ptr<ConversionResult> Convert(const ConversionItem& item, const std::wstring& outputFolder) const;

    const TabKind m_tab;
    const ResultSink m_sink;
    JobQueue m_queue;
    AutoResetEvent m_wake;
    std::atomic<bool> m_stop{false};
    bool m_shutDown = false;
};
