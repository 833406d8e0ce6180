/*
 * Pins the exact bytes of the install and uninstall reports, then sends one install report to a
 * server on this machine and compares what arrived with what was built. The version, channel and
 * URL base depend on a process-wide package folder and parent name, which the fixture sets before
 * each test. The reply comes back through a sink, so the sending test blocks on a condition
 * variable until it arrives or 20 seconds pass.
 */
#include "InstallReport.h"

#include "CHttpMgr.h"
#include "LocalHttpServer.h"
#include "PackageDescription.h"
#include "StringUtils.h"

#include "StandardError.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The package folder holds no install.ini, and the installer was started from
// a shell (no channel in the parent's name): every value is its default.
class InstallReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // gtest builds a new fixture object for each test, so the install.ini one test writes
        // cannot reach the next.
        SetPackageFolder(AnsiToWide(m_package.path().string()));
        SetParentName(L"bash");
    }
    void TearDown() override { SetParentName(L""); }

    TempDir m_package;
};

TEST_F(InstallReportTest, BodiesAreTheCompactDocumentInBase64)
{
    InstallReport success;
    success.ok = true;
    success.errormsg = L"安装完成";
    success.os = 0;
    success.version = GetInstallVersionStr();
    success.channel = GetInstallChannel();
    success.machineid = L"0123456789abcdef0123456789abcdef";

    InstallReport failure;
    // The flag is inverted in the document: ok = false becomes "install":1, while the success
    // above becomes "install":0. Channel and os stay unset here, so the expected text also pins
    // their defaults, "" and 0.
    failure.ok = false;
    failure.errormsg = L"拷贝依赖文件失败";
    failure.version = L"2.1.0.7";
    failure.machineid = L"d41d8cd98f00b204e9800998ecf8427e";

    // Keys stand in alphabetical order and the line feed is encoded too: the second body ends in
    // "fQo=", which is "}" plus a line feed.
    const struct {
        const char* name;
        std::string body;
        // Base64 of the document written out by hand, line feed included.
        const char* expectedBase64;
    } cases[] = {
        // {"channel":"guanwan","errormsg":"安装完成","ins_type":1,"install":0,
        //  "machineid":"0123456789abcdef0123456789abcdef","os":0,"version":"1.0.0.0","versionid":""}
        {"success with every package default", BuildInstallReportBody(success),
         "eyJjaGFubmVsIjoiZ3VhbndhbiIsImVycm9ybXNnIjoi5a6J6KOF5a6M5oiQIiwiaW5zX3R5cGUiOjEsImluc3RhbGwiOjAsIm1hY2hpbmVp"
         "ZCI6IjAxMjM0NTY3ODlhYmNkZWYwMTIzNDU2Nzg5YWJjZGVmIiwib3MiOjAsInZlcnNpb24iOiIxLjAuMC4wIiwidmVyc2lvbmlkIjoiIn0"
         "K"},
        // {"channel":"","errormsg":"拷贝依赖文件失败","ins_type":1,"install":1,
        //  "machineid":"d41d8cd98f00b204e9800998ecf8427e","os":0,"version":"2.1.0.7","versionid":""}
        {"failure with no channel", BuildInstallReportBody(failure),
         "eyJjaGFubmVsIjoiIiwiZXJyb3Jtc2ciOiLmi7fotJ3kvp3otZbmlofku7blpLHotKUiLCJpbnNfdHlwZSI6MSwiaW5zdGFsbCI6MSwibWFj"
         "aGluZWlkIjoiZDQxZDhjZDk4ZjAwYjIwNGU5ODAwOTk4ZWNmODQyN2UiLCJvcyI6MCwidmVyc2lvbiI6IjIuMS4wLjciLCJ2ZXJzaW9uaWQi"
         "OiIifQo="},
        // {"channel":"store7","ins_type":2,"machineid":"m\"id\\1","version":"1.0.0.3","versionid":"0"}
        {"uninstall, with characters JSON escapes", BuildUninstallReportBody(L"0", L"1.0.0.3", L"store7", L"m\"id\\1"),
         "eyJjaGFubmVsIjoic3RvcmU3IiwiaW5zX3R5cGUiOjIsIm1hY2hpbmVpZCI6Im1cImlkXFwxIiwidmVyc2lvbiI6IjEuMC4wLjMiLCJ2ZXJz"
         "aW9uaWQiOiIwIn0K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.body, std::string("info=") + c.expectedBase64);
    }
}

TEST_F(InstallReportTest, UrlAppendsTheThreeValuesAsTheyAre)
{
    // With no install.ini the base is empty, so the result starts directly with "&versionid=".
    EXPECT_EQ(BuildReportUrl(GetReportUrlBase(), L"", GetInstallVersionStr(), GetInstallChannel()),
              "&versionid=&version=1.0.0.0&qudao=guanwan");
    // Nothing is percent-encoded, neither the space nor the Chinese characters. The values are
    // joined with "&", so the base has to bring its own "?".
    EXPECT_EQ(BuildReportUrl(L"https://h.example/s?a=1", L"0", L"1.0.0.3", L"渠道 1"),
              "https://h.example/s?a=1&versionid=0&version=1.0.0.3&qudao=渠道 1");
    // The whole URL is limited to 1023 characters: a base of 1100 uses them all up, and the three
    // parameters drop off the end.
    const std::string longUrl = BuildReportUrl(std::wstring(1100, L'x'), L"", L"1", L"c");
    EXPECT_EQ(longUrl, std::string(1023, 'x'));
}

// Catches the reply of the one request a test sends.
class ReplyCatcher {
public:
    HttpResultSink Sink()
    {
        // The sink keeps a pointer to this catcher, which must therefore outlive the request.
        return [this](std::unique_ptr<HttpResult> result) {
            std::lock_guard lock(m_mutex);
            m_result = std::move(result);
            m_arrived.notify_all();
        };
    }
    std::unique_ptr<HttpResult> Wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers a reply that came before the wait began, as well as spurious
        // wake-ups. After a timeout the returned pointer is null.
        m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_result != nullptr; });
        return std::move(m_result);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::unique_ptr<HttpResult> m_result;
};

TEST_F(InstallReportTest, ReportReachesTheServerNamedByThePackage)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    // No channel is given, so the query below still expects the default "guanwan" beside the
    // version read from this file.
    WriteTextFile(m_package / "install.ini",
                  "[CONFIG]\nReportUrlBase=" + server.BaseUrl() + "/Soft/Sys/Report?from=setup\nversion_str=3.2.1.0\n");
    CHttpMgr::SetRequestTimeouts(5, 15);
    CHttpMgr::SetQuietFailures(true);

    InstallReport report;
    report.ok = true;
    report.errormsg = L"安装完成";
    report.version = GetInstallVersionStr();
    report.channel = GetInstallChannel();
    report.machineid = L"0123456789abcdef0123456789abcdef";
    ReplyCatcher catcher;
    int requestId = -1;
    const std::string debugOutput = StandardErrorOf([&] { requestId = SendInstallReport(catcher.Sink(), report); });
    ASSERT_GT(requestId, 0);
    const std::unique_ptr<HttpResult> reply = catcher.Wait();
    // Done before the assertion on the reply, because a failing ASSERT returns at once and these
    // static settings outlast the test.
    CHttpMgr::SetRequestTimeouts(5, 60);
    CHttpMgr::SetQuietFailures(false);
    ASSERT_TRUE(reply) << "no reply within 20 s";
    EXPECT_EQ(reply->requestId, requestId);

    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& received = requests[0];
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.path, "/Soft/Sys/Report");
    const std::map<std::string, std::string> query{
        {"from", "setup"}, {"versionid", ""}, {"version", "3.2.1.0"}, {"qudao", "guanwan"}};
    // Comparing maps ignores the order of the parameters but catches a missing or additional one;
    // the debug line below pins the order.
    EXPECT_EQ(received.query, query);
    EXPECT_EQ(received.body, BuildInstallReportBody(report));
    const std::string url = server.BaseUrl() + "/Soft/Sys/Report?from=setup&versionid=&version=3.2.1.0&qudao=guanwan";
    EXPECT_EQ(debugOutput, "stUrl=" + url + " stData=" + received.body + "\n");
}

}  // namespace
