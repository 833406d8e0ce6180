/*
 * Follows a request result from a worker to a window. HttpResultsToWindow turns a window handle
 * into a sink, the result travels as a message with the record's pointer in wParam, and the window
 * takes it over on its own thread. That thread is the test's, so the tests must pump messages
 * while they wait; merely sleeping would leave the results in the queue.
 */
#include "HttpResultWindow.h"
#include "CHttpMgr.h"
#include "CWindowWnd.h"
#include "LocalHttpServer.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "WindowApi.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kDeadlineMs = 20000;

// A bare window that keeps the request results posted to it, with the
// thread each arrived on.
class ResultWindow : public duikit::CWindowWnd {
public:
    ResultWindow() { Create(nullptr, L"online results", duikit::WS_POPUP, 0, 0, 0, 100, 100); }
    ~ResultWindow() override
    {
        if (duikit::IsWindow(GetHWND()))
            duikit::DestroyWindow(GetHWND());
        // Messages still queued are handled here, while the object and its results still exist.
        duikit::PumpPendingMessages();
    }
    const wchar_t* GetWindowClassName() const override { return L"OnlineResultWindow"; }

    std::vector<std::unique_ptr<HttpResult>> results;
    std::vector<std::thread::id> threads;

protected:
    duikit::LRESULT HandleMessage(duikit::UINT msg, duikit::WPARAM wParam, duikit::LPARAM lParam) override
    {
        // The number every program's window knows the reply by.
        if (msg == 2026 && lParam == 0) {
            // Ownership passes from the bare pointer to the vector here. The message is not handed
            // on to the base class, so the record has one owner.
            results.emplace_back(reinterpret_cast<HttpResult*>(wParam));
            threads.push_back(std::this_thread::get_id());
            return 0;
        }
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
};

TEST(HttpResultWindowTest, EachResultReachesTheWindowOnItsOwnThreadWithTheRecord)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    ResultWindow window;
    CHttpMgr* manager = CHttpMgr::Instance();

    const int first =
        manager->PostRequest(server.BaseUrl() + "/report", "a=1", HttpResultsToWindow(window.GetHWND()), 7);
    const int second = manager->PostRequest(server.BaseUrl() + "/report", "", HttpResultsToWindow(window.GetHWND()), 8);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);

    ASSERT_TRUE(duikit::PumpMessagesUntil([&] { return window.results.size() == 2; }, kDeadlineMs))
        << "timed out waiting for both results";
    for (size_t i = 0; i < window.results.size(); ++i) {
        const HttpResult& result = *window.results[i];
        SCOPED_TRACE(result.requestId);
        // Compared with the returned id and not with 1, because other tests in the process may
        // already have used the shared manager.
        EXPECT_EQ(result.userValue, result.requestId == first ? 7 : 8);
        EXPECT_EQ(result.reply, R"({"success":true,"errmsg":"","result":{}})");
        EXPECT_EQ(window.threads[i], std::this_thread::get_id());
    }
    ASSERT_TRUE(duikit::PumpMessagesUntil([&] { return manager->RunningRequestCount() == 0; }, kDeadlineMs));
}

TEST(HttpResultWindowTest, ResultForAWindowThatIsGoneIsDroppedWithoutHarm)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    duikit::HWND gone = nullptr;
    {
        // The window is destroyed at the closing brace, so only the bare handle is left to post
        // to.
        ResultWindow window;
        gone = window.GetHWND();
    }
    CHttpMgr* manager = CHttpMgr::Instance();
    ASSERT_GT(manager->PostRequest(server.BaseUrl() + "/report", "x=1", HttpResultsToWindow(gone), 0), 0);
    // The kit frees the record; the sanitizer build would report a leak or a double free.
    ASSERT_TRUE(duikit::PumpMessagesUntil([&] { return manager->RunningRequestCount() == 0; }, kDeadlineMs))
        << "timed out waiting for the worker to finish";
}

}  // namespace
