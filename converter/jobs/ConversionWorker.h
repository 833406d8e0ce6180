#pragma once

#include "AutoResetEvent.h"
#include "ConversionItem.h"
#include "ConversionResult.h"
#include "EnginePool.h"
#include "JobQueue.h"
#include "ThreadHelper.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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
// its queue (the normal and HEIC tabs with ConvertImage, the compression tab
// with CompressImage) and hands a record per item to its sink. Without a pool
// it converts them one after the other in this process; with one it keeps
// twice the pool's size of items with the pool (one working and one waiting
// per engine process, so an engine never idles while this thread records the
// item before), and records arrive in the order the items finish. Either way
// the record after which nothing more of the run follows carries the last
// flag. It knows nothing of windows.
class ConversionWorker : private ThreadHelper {
public:
    // pool, when given, must outlive the worker; it is shared with the other
    // tabs' workers. Throws std::out_of_range when no tab is `tab`.
    ConversionWorker(TabKind tab, ResultSink sink, EnginePool* pool = nullptr);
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
    // Has the pool start its engine processes, so a start soon after finds
    // them ready; does nothing without a pool.
    void StartEnginesAhead();
    // Raises the stop flag: the worker goes back to waiting, and items it did
    // not reach get no record. Without a pool it first finishes the item it
    // holds and hands in its record; with one, the engine processes working
    // on this tab's items are ended at once, their outputs removed, and those
    // items get no record either.
    void CancelConversion();
    // Ends the worker (at once with a pool, else after the item it holds) and
    // waits for its thread.
    void Shutdown();

    // Test seam: every worker of the process passes each item through `gate`
    // (null: none), so a test can hold a run at a known item without timing.
    static void SetItemGate(ItemGate gate);

protected:
    // The worker procedure; runs on the worker thread only.
    void Run() override;

private:
    // An item on its way through an engine process.
    struct Handed {
        ConversionItem item;
        std::wstring outputPath;
        EngineRequest request;
        std::uint32_t run = 0;
        EngineResult result;
    };

    // The item loops of one wake-up; false when the worker should end.
    bool ConvertQueuedItems();
    bool ConvertThroughPool();
    // Hands items to the pool until it holds twice its size of ours or none is left.
    void HandOutItems();
    Handed WaitForFinishedItem();
    EngineRequest RequestFor(const ConversionItem& item, const std::wstring& outputPath) const;
    std::unique_ptr<ConversionResult> RecordOf(const ConversionItem& item, const std::wstring& outputPath,
                                               const EngineAnswer& answer) const;

    const TabKind m_tab;
    const TabRules& m_rules;
    const ResultSink m_sink;
    EnginePool* const m_pool;
    // Taken around handing an item out, a cancel and a start, so no item
    // reaches the pool after its cancel or once a new start replaced its run.
    std::mutex m_handOutLock;
    std::uint64_t m_starts = 0;
    std::mutex m_finishedLock;
    std::condition_variable m_finishedChanged;
    std::deque<Handed> m_finished;
    // Items with the pool; worker thread only.
    int m_inFlight = 0;
    JobQueue m_queue;
    AutoResetEvent m_wake;
    std::atomic<bool> m_stop{false};
    bool m_shutDown = false;
};
