/*
 * Drives the process-wide CHttpMgr over real connections on this machine. Posts run on workers and
 * hand their results to a ResultCollector, so a test waits for the results and then, where it
 * matters, for the running count to fall to zero. GetMajor instead finishes before it returns and
 * writes into the caller's strings. The manager and its settings outlive a single test: one that
 * changes the time-outs puts them back, and the first test expects ids 1 and 2, which holds only
 * if nothing in the process has posted before it.
 */
#include "CHttpMgr.h"
#include "LocalHttpServer.h"
#include "OnlineTestEnvironment.h"
#include "Profile.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

// Log lines that carry text, so the version-query cases can name what they expect.
std::vector<std::string> LinesWith(const std::vector<std::string>& lines, const std::string& text)
{
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return found;
}

TEST(HttpMgrPostTest, ConsecutiveIdsFromOneAndEachResultReachesTheSink)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    ResultCollector sink;
    CHttpMgr* manager = CHttpMgr::Instance();
    ASSERT_EQ(manager, CHttpMgr::Instance());

    const int first = manager->PostRequest(server.BaseUrl() + "/report", "a=1&b=x+y", sink.Sink(), 7);
    const int second = manager->PostRequest(server.BaseUrl() + "/report", "", sink.Sink(), 8);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    ASSERT_TRUE(sink.WaitFor(2)) << "timed out waiting for both results";
    // The two workers may finish in either order, so each result is matched by its id: request 1
    // carries 7, request 2 carries 8.
    for (const auto& result : sink.Take()) {
        SCOPED_TRACE(result->requestId);
        EXPECT_EQ(result->userValue, result->requestId == 1 ? 7 : 8);
        EXPECT_EQ(result->reply, R"({"success":true,"errmsg":"","result":{}})");
    }
    // A result can reach the sink before its worker has dropped its entry, so having both results
    // does not yet mean the count is zero.
    WAIT_UNTIL(manager->RunningRequestCount() == 0, "the workers to drop their entries");

    std::vector<std::string> bodies;
    for (const auto& request : server.Requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.Header("content-type"), "application/x-www-form-urlencoded");
        bodies.push_back(request.body);
    }
    // Sorted because the order of arrival is not fixed; the empty body comes first. The other one
    // keeps its plus sign, so the manager sends the text as given and does not encode it again.
    std::sort(bodies.begin(), bodies.end());
    EXPECT_THAT(bodies, ElementsAre("", "a=1&b=x+y"));
}

TEST(HttpMgrPostTest, UnreachableHostLogsPostAndStillDeliversAnEmptyResult)
{
    std::string url;
    {
        LocalHttpServer closed;
        ASSERT_TRUE(closed.Start());
        // The port comes from a server that really ran, and the address outlives it.
        url = closed.BaseUrl() + "/Soft/Sys/InstallationPackage";
    }  // nothing listens on that port any more
    ResultCollector sink;
    const LogWatch log;

    const int id = CHttpMgr::Instance()->PostRequest(url, "info=x", sink.Sink(), 3);

    ASSERT_TRUE(sink.WaitFor(1)) << "timed out waiting for the result of the failed post";
    const auto results = sink.Take();
    EXPECT_EQ(results[0]->requestId, id);
    EXPECT_EQ(results[0]->userValue, 3);
    EXPECT_EQ(results[0]->reply, "");
    // 7 is the library's "could not connect".
    const auto lines = LinesWith(log.NewLines(), "url=");
    // Has to hold before lines[0] is read, and shows that one failure is logged once.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("post url=" + url + " code=7 reason="));
}

// A port on 127.0.0.1 that takes connections and never answers: the kernel
// completes them into the backlog, and nobody accepts.
class SilentPort {
public:
    SilentPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is left at 0, so the kernel picks a free one and getsockname reads it back. If
        // a step fails, m_port stays 0 and Listening() is false, which the test can assert where a
        // constructor could not.
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_socket, 8) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { close(m_socket); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/report"; }
    bool Listening() const { return m_port != 0; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// The installer's settings: a server that never answers is given up after the
// total time-out, and a failed status leaves no log line.
TEST(HttpMgrPostTest, ShorterTimeOutAndQuietFailuresApplyToEveryRequest)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    SilentPort silent;
    ASSERT_TRUE(silent.Listening());
    // The second value is the total time-out, one second here. The settings belong to the class
    // and not to a request, so they are made before both posts.
    CHttpMgr::SetRequestTimeouts(5, 1);
    CHttpMgr::SetQuietFailures(true);
    ResultCollector sink;
    const LogWatch log;

    CHttpMgr::Instance()->PostRequest(silent.Url(), "", sink.Sink(), 0);
    CHttpMgr::Instance()->PostRequest(server.BaseUrl() + "/report?mode=404", "", sink.Sink(), 0);
    // Kept in a variable and asserted later: an ASSERT at this point could leave the test before
    // the settings are put back, and later tests would run with a one-second limit and no failure
    // lines.
    const bool bothEnded = sink.WaitFor(2);
    CHttpMgr::SetRequestTimeouts(5, 60);
    CHttpMgr::SetQuietFailures(false);

    ASSERT_TRUE(bothEnded) << "the silent server held the request beyond its time-out";
    // With the normal settings a failed post logs a line holding "url=", as the unreachable host
    // shows, so none may appear for the time-out or the 404.
    EXPECT_TRUE(LinesWith(log.NewLines(), "url=").empty());
}

TEST(HttpMgrPostTest, RequestWithoutASinkStillRunsAndEnds)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    CHttpMgr* manager = CHttpMgr::Instance();

    // With no sink to wait on, the end of the request is read from the running count below.
    ASSERT_GT(manager->PostRequest(server.BaseUrl() + "/report", "x=1", nullptr, 0), 0);

    // The record is freed by the worker; the sanitizer build would report a leak.
    WAIT_UNTIL(manager->RunningRequestCount() == 0, "the worker to finish");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "x=1");
}

// GetMajor takes its address from version_url in an ini file. Each test has a config file of its
// own and must call PointVersionUrlAt before the query.
class VersionQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        configPath = AnsiToWide((dir / "config.ini").string());
    }

    void PointVersionUrlAt(const std::string& url)
    {
        ASSERT_TRUE(platform::WriteProfileString(L"Config", L"version_url", AnsiToWide(url), configPath));
    }

    TempDir dir;
    std::wstring configPath;
    LocalHttpServer server;
};

TEST_F(VersionQueryTest, RepliesAndTheirLogLines)
{
    const std::string anomaly = "CHttpMgr::GetMajor 服务器返回异常 strData=";
    const std::string parseError = "json parse error ret=";
    const struct {
        const char* name;
        std::string reply;     // empty: the server's own reply
        std::string query;     // added to the address
        std::wstring version;  // expected; "kept" means the caller's value stayed
        std::wstring packUrl;
        std::string logPrefix;  // empty: nothing logged
    } cases[] = {
        {"a usable reply", "", "", L"1.0.0.3", AnsiToWide(server.BaseUrl() + "/pack/Update.zip"), ""},
        {"success false", R"({"success":false,"errmsg":"busy","result":{"version":"9.9.9.9"}})", "", L"kept", L"kept",
         anomaly},
        {"no errmsg", R"({"success":true,"result":{"version":"9.9.9.9"}})", "", L"kept", L"kept", anomaly},
        {"success as a non-empty text", R"({"success":"yes","errmsg":null,"result":{"version":"2.0.0.0"}})", "",
         L"2.0.0.0", L"kept", ""},
        {"empty result", R"({"success":true,"errmsg":"","result":{}})", "", L"kept", L"kept", ""},
        {"version given as a number", R"({"success":true,"errmsg":"","result":{"version":2}})", "", L"kept", L"kept",
         parseError},
        {"pack_url of the wrong type after a good version",
         R"({"success":true,"errmsg":"","result":{"version":"1.2.3.4","pack_url":[1]}})", "", L"1.2.3.4", L"kept",
         parseError},
        {"an HTML page with 200", "", "?mode=notjson", L"kept", L"kept", ""},
        {"an HTTP error", "", "?mode=500", L"kept", L"kept", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on every pass, even when empty, so that the reply of the row before does not linger.
        server.SetVersionReply(c.reply);
        PointVersionUrlAt(server.BaseUrl() + "/Soft/Sys/GetNewVersion" + c.query);
        // A visible starting value tells an output left alone from one that was cleared.
        std::wstring version = L"kept";
        std::wstring packUrl = L"kept";
        const LogWatch log;

        CHttpMgr::Instance()->GetMajor(version, packUrl, configPath);

        EXPECT_EQ(version, c.version);
        EXPECT_EQ(packUrl, c.packUrl);
        const auto lines = log.NewLines();
        if (c.logPrefix.empty()) {
            // The message is evaluated only when the check fails, and then lines is not empty, so
            // front() is valid.
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            ASSERT_EQ(lines.size(), 1u);
            // The raw reply has to close the line, so a rejected answer can be read in full from
            // the log.
            EXPECT_THAT(lines[0], EndsWith(c.logPrefix + c.reply));
        }
    }
}

TEST_F(VersionQueryTest, AnAddressWithAQueryIsRequestedExactlyAsWritten)
{
    PointVersionUrlAt(server.BaseUrl() + "/Soft/Sys/GetNewVersion?channel=guanwan&v=1.0");
    std::wstring version;
    std::wstring packUrl;

    CHttpMgr::Instance()->GetMajor(version, packUrl, configPath);

    EXPECT_EQ(version, L"1.0.0.3");
    ASSERT_EQ(server.Requests().size(), 1u);
    // Held as a copy, so it does not depend on how long the list returned by Requests() lives.
    const ReceivedRequest request = server.Requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/Soft/Sys/GetNewVersion");
    // The whole map is compared, so a parameter added on the way would fail as well as a lost one.
    EXPECT_EQ(request.query, (std::map<std::string, std::string>{{"channel", "guanwan"}, {"v", "1.0"}}));
}

}  // namespace
