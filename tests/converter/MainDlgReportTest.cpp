/*
 * Checks the way of the first-start report: the window sends a request to a local server, and the
 * reply comes back as message 2026 with a pointer to an HttpResult in wParam. Address and switch
 * must be in the configuration before StartInstallerStatistics is called. A message filter copies
 * the record on its way through.
 */
#include "MainWindowFixture.h"

#include "HttpResult.h"
#include "LocalHttpServer.h"
#include "MessagePump.h"
#include "Profile.h"
#include "UIEvents.h"

#include <string>
#include <vector>

using namespace duikit;

namespace {

// Copies what the main window receives as 2026 and leaves the message, and
// with it the record, to the window's own handling.
class HttpResultSpy : public IMessageFilterUI {
public:
    explicit HttpResultSpy(CPaintManagerUI& pm) : m_pm(pm) { m_pm.AddMessageFilter(this); }
    // Unregisters itself, so the paint manager keeps no pointer to a destroyed filter.
    ~HttpResultSpy() override { m_pm.RemoveMessageFilter(this); }

    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override
    {
        // A null wParam is skipped because the next line dereferences it.
        if (uMsg == 2026 && wParam != 0 && lParam == 0)
            seen.push_back(*reinterpret_cast<const HttpResult*>(wParam));
        bHandled = false;
        return 0;
    }

    std::vector<HttpResult> seen;

private:
    CPaintManagerUI& m_pm;
};

TEST_F(MainWindowTest, FirstStartReportsReplyReachesTheMainWindowAs2026WithItsRecord)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    const std::string url = server.BaseUrl() + "/Soft/Sys/InstallationPackage";
    ASSERT_TRUE(platform::WriteProfileString(L"Config", L"install_statistics_url", Wide(url), configPath));
    ASSERT_TRUE(platform::WriteProfileString(L"Config", L"install_stattistics", L"1", configPath));
    // Installed before the request starts, so the reply cannot slip past.
    HttpResultSpy spy(window->GetPaintManager());

    window->StartInstallerStatistics();

    ASSERT_TRUE(PumpMessagesUntil([&] { return !spy.seen.empty(); }, kDeadlineMs)) << "no reply reached the window";
    ASSERT_EQ(spy.seen.size(), 1u);
    EXPECT_GT(spy.seen[0].requestId, 0);
    EXPECT_EQ(spy.seen[0].userValue, 0);
    EXPECT_EQ(spy.seen[0].reply, R"({"success":true,"errmsg":"","result":{}})");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].path, "/Soft/Sys/InstallationPackage");
}

}  // namespace
