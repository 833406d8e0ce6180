/*
 * Checks the kit's message queue, timers, message loop and modal windows by driving ProbeWindow
 * objects from the test's thread and, where needed, from others. A probe's callbacks record what
 * arrives, and the tests pump messages until the expected state or a deadline is reached. Threads
 * that post can be joined before pumping, while a thread blocked in SendMessage has to be served
 * by pumping first. Results shared between threads are atomic.
 */
#include "ProbeWindow.h"

#include "CPaintManagerUI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

using namespace duikit;

namespace {

constexpr UINT kRecordMsg = WM_USER + 1;
constexpr int kDeadlineMs = 10000;

// Counts destructions in a static, so the test can still see how often a record was freed after
// the record itself is gone. The count is shared by all records and must be reset before each
// case.
struct CountedRecord {
    static inline std::atomic<int> destroyed{0};
    int value = 0;
    explicit CountedRecord(int v) : value(v) {}
    ~CountedRecord() { ++destroyed; }
};

HWND CreateProbe(ProbeWindow& window, const wchar_t* title = L"probe")
{
    return window.Create(nullptr, title, WS_POPUP, 0, 0, 0, 100, 100);
}

// Spins without pumping, so the UI thread's queue fills up as the test wants.
bool WaitQueued(HWND hwnd, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    // The deadline is looked at only while messages are still missing, so a count that has been
    // reached is reported as success however late it is.
    while (GetQueuedMessageCount(hwnd) < count)
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

TEST(PostMessageTest, KeepsEachPostersOrderAcrossThreads)
{
    ProbeWindow window;
    const HWND hwnd = CreateProbe(window);
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([hwnd, t] {
            for (int i = 0; i < kPerThread; ++i)
                PostMessage(hwnd, WM_USER, static_cast<WPARAM>(t << 16 | i));
        });
    // Everything is posted before the first message is pumped, so the queue has to hold all 2000
    // without blocking the posters.
    for (auto& poster : posters)
        poster.join();
    PUMP_UNTIL(window.userMessages.size() == kThreads * kPerThread, kDeadlineMs, "every posted message");

    std::map<int, int> next;
    for (const WPARAM value : window.userMessages) {
        const int thread = static_cast<int>(value >> 16);
        // A new map entry starts at 0, the first number each poster sends. A lost, repeated or
        // swapped message breaks the count for its thread, while the mixing of different threads
        // is allowed.
        ASSERT_EQ(static_cast<int>(value & 0xFFFF), next[thread]++) << "poster " << thread << " out of order";
    }
    DestroyWindow(hwnd);
}

enum class RecordFate { DeadHandle, WindowDestroyedBeforeDelivery, ReachesDefaultHandling, HandlerTakesIt };

TEST(PostMessageTest, RecordIsFreedExactlyOnceWhateverHappens)
{
    const struct {
        RecordFate fate;
        const char* name;
        bool postSucceeds;
    } cases[] = {
        {RecordFate::DeadHandle, "posted to a closed window", false},
        {RecordFate::WindowDestroyedBeforeDelivery, "window destroyed with the record queued", true},
        {RecordFate::ReachesDefaultHandling, "nobody handles it", true},
        {RecordFate::HandlerTakesIt, "handler takes it", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is static and would otherwise carry over from the previous case.
        CountedRecord::destroyed = 0;
        ProbeWindow window;
        int seenValue = 0;
        window.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            if (msg != kRecordMsg || c.fate != RecordFate::HandlerTakesIt)
                return std::nullopt;
            // The message carries the record as a raw pointer, and a handler that takes it becomes
            // its owner. The unique_ptr frees it when the handler returns.
            std::unique_ptr<CountedRecord> record(reinterpret_cast<CountedRecord*>(wParam));
            seenValue = record->value;
            return 0;
        };
        const HWND hwnd = CreateProbe(window);
        if (c.fate == RecordFate::DeadHandle)
            DestroyWindow(hwnd);

        // Ownership passes to PostMessage whether it succeeds or not. With a dead handle it
        // returns false and the record must be freed all the same.
        const bool posted = PostMessage(hwnd, kRecordMsg, std::make_unique<CountedRecord>(7));
        EXPECT_EQ(posted, c.postSucceeds);
        if (c.fate == RecordFate::WindowDestroyedBeforeDelivery)
            DestroyWindow(hwnd);
        PUMP_UNTIL(CountedRecord::destroyed > 0, kDeadlineMs, "the record to be freed");
        // The wait above ends at the first destruction. Pumping what is left gives a second one
        // the chance to show up as a count of 2.
        PumpPendingMessages();
        EXPECT_EQ(CountedRecord::destroyed, 1);
        if (c.fate == RecordFate::HandlerTakesIt) {
            EXPECT_EQ(seenValue, 7);
        }
        DestroyWindow(hwnd);
    }
}

TEST(SendMessageTest, FromAnotherThreadReturnsTheHandlersResult)
{
    ProbeWindow window;
    window.onMessage = [](UINT msg, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg == WM_USER + 5)
            return static_cast<LRESULT>(wParam) + lParam;
        return std::nullopt;
    };
    const HWND hwnd = CreateProbe(window);
    // The value -1 stands for "no answer yet"; the handler returns 20 + 22 = 42.
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessage(hwnd, WM_USER + 5, 20, 22); });
    // Pumping has to come before join: the sender is blocked until this thread runs the handler,
    // so joining first would deadlock.
    PUMP_UNTIL(result != -1, kDeadlineMs, "the sender to get its answer");
    sender.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(SendMessage(hwnd, WM_USER + 5, 1, 2), 3) << "same thread calls the window directly";
    DestroyWindow(hwnd);
}

TEST(SendMessageTest, OvertakesMessagesAlreadyPosted)
{
    ProbeWindow window;
    const HWND hwnd = CreateProbe(window);
    PostMessage(hwnd, WM_USER, 1);
    PostMessage(hwnd, WM_USER, 2);
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        SendMessage(hwnd, WM_USER, 99);
        sent = true;
    });
    // Waits for the two posted messages and the sent one to be queued together. Pumping earlier
    // could deliver 1 before 99 was sent, and the order would prove nothing.
    ASSERT_TRUE(WaitQueued(hwnd, 3)) << "the sent message never got queued";
    PUMP_UNTIL(sent && window.userMessages.size() == 3, kDeadlineMs, "all three messages");
    sender.join();
    EXPECT_EQ(window.userMessages, (std::vector<WPARAM>{99, 1, 2}));
    DestroyWindow(hwnd);
}

TEST(SendMessageTest, ReturnsZeroWhenTheWindowDiesFirst)
{
    ProbeWindow window;
    window.onMessage = [](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The handler would answer 5, so a result of 0 shows that the sender was released without
        // the message being handled.
        if (msg == WM_USER)
            return 5;
        return std::nullopt;
    };
    const HWND hwnd = CreateProbe(window);
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] { result = SendMessage(hwnd, WM_USER); });
    // The message must be waiting before the window is destroyed; otherwise the test would only
    // cover sending to a dead handle.
    ASSERT_TRUE(WaitQueued(hwnd, 1)) << "the sent message never got queued";
    DestroyWindow(hwnd);
    PUMP_UNTIL(result != -1, kDeadlineMs, "the blocked sender to be released");
    sender.join();
    EXPECT_EQ(result, 0);
}

TEST(WindowTimerTest, FiresUntilKilled)
{
    ProbeWindow window;
    int ticks = 0;
    window.onMessage = [&](UINT msg, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_TIMER && wParam == 7)
            ++ticks;
        return std::nullopt;
    };
    const HWND hwnd = CreateProbe(window);
    ASSERT_EQ(SetTimer(hwnd, 7, 1), 7u);
    PUMP_UNTIL(ticks >= 3, kDeadlineMs, "three timer ticks");
    EXPECT_TRUE(KillTimer(hwnd, 7));
    const int atKill = ticks;
    // The predicate is never true, so this pumps for the full 100 ms, many times the 1 ms
    // interval. A tick still delivered after KillTimer would change the count.
    PumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(ticks, atKill) << "a killed timer kept firing";
    EXPECT_FALSE(KillTimer(hwnd, 7));
    DestroyWindow(hwnd);
}

TEST(MessageLoopTest, EndsOnAQuitPostedFromAnotherThread)
{
    // Ends the loop with a quit of its own if the other thread's quit has no effect, so that a
    // failure is reported and does not hang the test.
    ProbeWindow watchdog;
    bool timedOut = false;
    watchdog.onMessage = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TIMER)
            return std::nullopt;
        timedOut = true;
        PostQuitMessage(1);
        return 0;
    };
    const HWND hwnd = CreateProbe(watchdog);
    SetTimer(hwnd, 1, kDeadlineMs);
    // The thread may run before MessageLoop is entered, so a quit posted early has to be kept
    // until the loop starts.
    std::thread quitter([] { PostQuitMessage(0); });
    CPaintManagerUI::MessageLoop();
    quitter.join();
    EXPECT_FALSE(timedOut) << "the quit message never ended the loop";
    DestroyWindow(hwnd);
}

TEST(WindowLifetimeTest, FinalMessageRunsOnceAfterTheLastMessageReturns)
{
    auto* window = new ProbeWindow;
    // These are static so that they outlive the window, which deletes itself along with its
    // callbacks.
    static bool handlerReturned;
    static bool finalAfterReturn;
    handlerReturned = finalAfterReturn = false;
    window->onMessage = [window](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_USER)
            return std::nullopt;
        DestroyWindow(window->GetHWND());
        window->userMessages.push_back(0);  // still safe: the object must outlive this call
        handlerReturned = true;
        return 0;
    };
    // Copies the flag before deleting. It is true only if the handler had already got past its
    // DestroyWindow call, so a final message sent from within that call would leave it false.
    window->onFinal = [window] {
        finalAfterReturn = handlerReturned;
        delete window;
    };
    const HWND hwnd = CreateProbe(*window);
    PostMessage(hwnd, WM_USER);
    PUMP_UNTIL(!IsWindow(hwnd) && handlerReturned, kDeadlineMs, "the window to destroy itself");
    EXPECT_TRUE(finalAfterReturn);
}

TEST(ShowModalTest, ReturnsTheCodeGivenToClose)
{
    ProbeWindow owner;
    const HWND ownerHwnd = CreateProbe(owner, L"owner");
    auto* dialog = new ProbeWindow;
    bool ownerDisabledDuringModal = false;
    dialog->onMessage = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TIMER)
            return std::nullopt;
        ownerDisabledDuringModal = !IsWindowEnabled(ownerHwnd);
        dialog->Close(7);
        return 0;
    };
    dialog->onFinal = [dialog] { delete dialog; };
    dialog->Create(ownerHwnd, L"dialog", WS_POPUP, 0);
    // The timer is set before ShowModal, which returns only when the dialog is closed. The tick
    // arrives inside the modal loop, the one place where the disabled owner can be observed. The
    // dialog deletes itself in onFinal and must not be used afterwards.
    SetTimer(dialog->GetHWND(), 1, 10);
    EXPECT_EQ(dialog->ShowModal(), 7u);
    EXPECT_TRUE(ownerDisabledDuringModal);
    EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
    DestroyWindow(ownerHwnd);
}

TEST(ShowModalTest, SystemCloseReturnsZero)
{
    ProbeWindow dialog;
    dialog.onMessage = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TIMER)
            return std::nullopt;
        // The close command is posted, so it is handled after this timer message has returned. The
        // dialog lives on the stack, and finalCount can therefore still be read once it has
        // closed.
        dialog.PostMessage(WM_SYSCOMMAND, SC_CLOSE);
        return 0;
    };
    dialog.Create(nullptr, L"dialog", WS_POPUP, 0);
    SetTimer(dialog.GetHWND(), 1, 10);
    EXPECT_EQ(dialog.ShowModal(), 0u);
    EXPECT_EQ(dialog.finalCount, 1);
}

}  // namespace
