/*
 * Converts a tab's queued items on a background thread and turns engine answers into records for
 * the sink. StartConversion fills the queue and sets the event; Run then drains the queue, either
 * item by item in this process or through the pool. On the pool path HandOutItems submits
 * requests, the callbacks put finished items into m_finished, and ConvertThroughPool collects
 * them, so the sink is called on the worker thread on both paths. m_handOutLock is held during
 * calls into the pool, so a callback may take only m_finishedLock.
 */
#include "ConversionWorker.h"

#include "CLog.h"
#include "EngineRequestRunner.h"
#include "OutputPath.h"
#include "StagedOutput.h"
#include "StringUtils.h"

#include <cerrno>
#include <mutex>

std::atomic<bool> g_ExitFlag{false};

namespace {

std::mutex s_gateLock;
std::shared_ptr<const ItemGate> s_gate;

void PassGate(const ConversionItem& item)
{
    std::shared_ptr<const ItemGate> gate;
    {
        // Only the pointer is copied under the lock. The gate may block for long, and calling it
        // outside keeps SetItemGate and the other workers free; the copy keeps the gate alive if
        // it is replaced meanwhile.
        std::lock_guard<std::mutex> hold(s_gateLock);
        gate = s_gate;
    }
    if (gate)
        (*gate)(item);
}

// The log lines of the workers carry the window's names, as the converter's
// log always has.
constexpr wchar_t kLogSource[] = L"MainDlg.cpp";

}  // namespace

ConversionWorker::ConversionWorker(TabKind tab, ResultSink sink, EnginePool* pool)
    : m_tab(tab), m_rules(RulesOf(tab)), m_sink(std::move(sink)), m_pool(pool)
{}

ConversionWorker::~ConversionWorker()
{
    Shutdown();
}

bool ConversionWorker::Launch()
{
    if (Start())
        return true;
    WriteLog(3, kLogSource, __LINE__, L"CMainDlg::InitWorkThread", L"create thread error code=%d", errno);
    return false;
}

void ConversionWorker::StartConversion(const std::vector<ConversionItem>& items, const std::wstring& outputFolder,
                                       std::uint32_t run)
{
    {
        // This comes before Fill, so that an item of the new run can only be taken with the new
        // count. Were the queue filled first, HandOutItems could take a new item, read the old
        // count and drop it as replaced.
        std::lock_guard<std::mutex> hold(m_handOutLock);
        m_stop = false;
        ++m_starts;
    }
    m_queue.Fill(items, outputFolder, run);
    m_wake.Set();
}

void ConversionWorker::StartEnginesAhead()
{
    if (m_pool)
        m_pool->StartEngines();
}

void ConversionWorker::CancelConversion()
{
    // Held across both steps, so an item is either already with the pool, where Cancel finds it,
    // or HandOutItems sees m_stop and keeps it back.
    std::lock_guard<std::mutex> hold(m_handOutLock);
    m_stop = true;
    if (m_pool)
        m_pool->Cancel(static_cast<int>(m_tab));
}

void ConversionWorker::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The cancel stops a running item loop and closing the event ends the wait in Run; without
    // both the join could block forever.
    CancelConversion();
    m_wake.Close();
    Join();
}

void ConversionWorker::SetItemGate(ItemGate gate)
{
    std::lock_guard<std::mutex> hold(s_gateLock);
    s_gate = gate ? std::make_shared<const ItemGate>(std::move(gate)) : nullptr;
}

void ConversionWorker::Run()
{
    if (g_ExitFlag)
        return;
    // A failed wait means the event was closed: time to end.
    while (m_wake.Wait()) {
        if (g_ExitFlag || !ConvertQueuedItems())
            return;
    }
}

bool ConversionWorker::ConvertQueuedItems()
{
    if (m_pool)
        return ConvertThroughPool();
    for (;;) {
        // Items left behind by a cancel stay in the queue until the next Fill clears them.
        if (m_stop)
            return true;
        ConversionItem item;
        std::wstring outputFolder;
        std::uint32_t run = 0;
        bool last = false;
        if (!m_queue.TakeFirst(item, outputFolder, run, last))
            return !g_ExitFlag;
        PassGate(item);
        const std::wstring outputPath = BuildOutputPath(outputFolder, item.inputPath, item.outputType);
        std::unique_ptr<ConversionResult> result =
            RecordOf(item, outputPath, RunEngineRequest(RequestFor(item, outputPath)));
        result->run = run;
        result->last = last ? 1 : 0;
        m_sink(std::move(result));
        if (g_ExitFlag)
            return false;
    }
}

bool ConversionWorker::ConvertThroughPool()
{
    for (;;) {
        HandOutItems();
        // Nothing was handed out and no answer is due, so a wait here would never end.
        if (m_inFlight == 0)
            return !g_ExitFlag;
        Handed finished = WaitForFinishedItem();
        --m_inFlight;
        const EngineOutcome outcome = finished.result.outcome;
        if (outcome == EngineOutcome::Cancelled || (outcome == EngineOutcome::Unavailable && m_stop))
            continue;
        // Without engine processes the item converts here, as it always could.
        const EngineAnswer answer =
            outcome == EngineOutcome::Unavailable ? RunEngineRequest(finished.request) : finished.result.answer;
        std::unique_ptr<ConversionResult> result = RecordOf(finished.item, finished.outputPath, answer);
        result->run = finished.run;
        // m_inFlight no longer counts this item. With three items out and the queue empty, the
        // first two to finish leave 2 and 1 and get 0; the third leaves 0 and gets 1.
        result->last = m_inFlight == 0 && m_queue.IsEmpty() ? 1 : 0;
        m_sink(std::move(result));
        // The loop goes on after the cancel to collect the answers still due, while HandOutItems
        // adds no more; false is returned once m_inFlight is 0.
        if (g_ExitFlag)
            CancelConversion();
    }
}

void ConversionWorker::HandOutItems()
{
    const int mostInFlight = 2 * m_pool->Size();
    while (!m_stop && !g_ExitFlag && m_inFlight < mostInFlight) {
        Handed handed;
        std::wstring outputFolder;
        bool last = false;
        if (!m_queue.TakeFirst(handed.item, outputFolder, handed.run, last))
            return;
        // Counted after the take: an item can only seem newer than it is,
        // which at worst converts an item of a replaced run.
        std::uint64_t starts = 0;
        {
            std::lock_guard<std::mutex> hold(m_handOutLock);
            starts = m_starts;
        }
        PassGate(handed.item);
        handed.outputPath = BuildOutputPath(outputFolder, handed.item.inputPath, handed.item.outputType);
        handed.request = RequestFor(handed.item, handed.outputPath);
        std::lock_guard<std::mutex> hold(m_handOutLock);
        // Cancelled while it was being taken: it never reaches an engine.
        if (m_stop)
            return;
        // Its run was replaced meanwhile, and the new run queued it again.
        if (starts != m_starts)
            continue;
        ++m_inFlight;
        // The pool gets this copy and the callback keeps the other, which ConvertThroughPool needs
        // if it must convert the item in process. It is made before the call because the lambda
        // moves handed away and the order of argument evaluation is not fixed.
        EngineRequest request = handed.request;
        m_pool->Submit(static_cast<int>(m_tab), std::move(request),
                       [this, handed = std::move(handed)](EngineResult result) mutable {
                           handed.result = std::move(result);
                           std::lock_guard<std::mutex> guard(m_finishedLock);
                           m_finished.push_back(std::move(handed));
                           m_finishedChanged.notify_one();
                       });
    }
}

ConversionWorker::Handed ConversionWorker::WaitForFinishedItem()
{
    // The pool answers every request, a cancelled one at once, so this wait ends.
    std::unique_lock<std::mutex> hold(m_finishedLock);
    m_finishedChanged.wait(hold, [this] { return !m_finished.empty(); });
    Handed finished = std::move(m_finished.front());
    m_finished.pop_front();
    return finished;
}

EngineRequest ConversionWorker::RequestFor(const ConversionItem& item, const std::wstring& outputPath) const
{
    EngineRequest request;
    request.kind = m_rules.operation;
    request.input = WideToAnsi(item.inputPath);
    request.output = WideToAnsi(outputPath);
    request.format = item.outputType;
    request.scratchTag = StagedOutput::NewScratchTag();
    request.resizePercent = item.resizePercent;
    request.quality = item.quality;
    return request;
}

std::unique_ptr<ConversionResult> ConversionWorker::RecordOf(const ConversionItem& item, const std::wstring& outputPath,
                                                             const EngineAnswer& answer) const
{
    auto result = std::make_unique<ConversionResult>();
    static_cast<ConversionItem&>(*result) = item;
    result->outputPath = answer.succeeded ? AnsiToWide(answer.outputPath) : outputPath;
    result->resultCode = answer.succeeded ? 0 : -1;
    result->failure = static_cast<ImageFailure>(answer.failure);
    result->errorText = AnsiToWide(answer.errorText);
    // Text that comes with a success is a warning: it is logged at level 1 and kept in the record,
    // while resultCode stays 0.
    if (!answer.succeeded)
        WriteLog(3, kLogSource, __LINE__, m_rules.logFunction, m_rules.logFailureFormat, item.inputPath,
                 result->errorText);
    else if (!answer.errorText.empty())
        WriteLog(1, kLogSource, __LINE__, m_rules.logFunction, L"%s file=%s warning=%s", m_rules.logFunction,
                 item.inputPath, result->errorText);
    return result;
}
