/*
 * Checks the install report: what is posted, that a second start doesn't send it again, and that a
 * flag in config.ini holds it back. Each test points config.ini at a local server, starts
 * CInstallStatistics and compares its return value with the flag, the server's requests and the
 * new log lines. The reply arrives on a worker's thread, so the first test waits on the collector
 * before it reads the server's requests.
 */
#include "CHttpMgr.h"
#include "CInstallStatistics.h"
#include "LocalHttpServer.h"
#include "OnlineTestEnvironment.h"
#include "ProductKey.h"
#include "Profile.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::EndsWith;

namespace {

class InstallStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProductKey();
        ASSERT_TRUE(server.Start());
        url = server.BaseUrl() + "/Soft/Sys/InstallationPackage";
        configPath = AnsiToWide((dir / "config.ini").string());
        ASSERT_TRUE(platform::WriteProfileString(L"Config", L"install_statistics_url", AnsiToWide(url), configPath));
    }

    std::wstring DueFlag() const
    {
        // The default "<missing>" keeps an absent key apart from an empty value: with the first
        // the report is still due, with the second it isn't.
        return platform::ReadProfileString(L"Config", L"install_stattistics", L"<missing>", 64, configPath);
    }

    TempDir dir;
    std::wstring configPath;
    LocalHttpServer server;
    std::string url;
    ResultCollector replies;
};

TEST_F(InstallStatisticsTest, FirstStartPostsTheStyledDocumentOnceAndClearsTheFlag)
{
    const struct {
        const char* name;
        bool registryValues;
        std::string expectedBase64;  // of the styled document, written out by hand
    } cases[] = {
        // {"channel" : "store7", "mac_id" : "PC?>~", "version" : "1.0.0.2"}: the encoding holds "/",
        // which goes out as it is.
        {"values from the key store", true,
         "ewogICAiY2hhbm5lbCIgOiAic3RvcmU3IiwKICAgIm1hY19pZCIgOiAiUEM/Pn4iLAogICAidmVyc2lvbiIgOiAiMS4wLjAuMiIKfQo="},
        // {"channel" : "guanwan", "mac_id" : "file-id", "version" : ""}
        {"key store empty", false,
         "ewogICAiY2hhbm5lbCIgOiAiZ3VhbndhbiIsCiAgICJtYWNfaWQiIDogImZpbGUtaWQiLAogICAidmVyc2lvbiIgOiAiIgp9Cg=="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the row before wrote; otherwise "store7" and "PC?>~" would turn up in the
        // second row, which expects "guanwan", "file-id" and an empty version.
        ResetProductKey();
        if (c.registryValues) {
            WriteProductValue(L"channel", L"store7");
            WriteProductValue(L"version_str", L"1.0.0.2");
            WriteProductValue(L"MachineId", L"PC?>~");
        }
        // Present in both rows: the first shows that MachineId from the key store wins over this
        // value, the second that this value is used when the key store has none.
        ASSERT_TRUE(platform::WriteProfileString(L"MACHINE", L"machineId", L"file-id", configPath));
        ASSERT_EQ(DueFlag(), L"<missing>");
        const size_t before = server.Requests().size();
        const LogWatch log;

        ASSERT_TRUE(CInstallStatistics(configPath).Start(replies.Sink()));
        // Checked before the reply is awaited: the flag is already cleared when Start returns, so
        // a second start is refused even if the first request is still running.
        EXPECT_EQ(DueFlag(), L"0");
        EXPECT_FALSE(CInstallStatistics(configPath).Start(replies.Sink())) << "a second start reports again";

        ASSERT_TRUE(replies.WaitFor(1)) << "timed out waiting for the reply of the report";
        // Take empties the collector, so WaitFor(1) in the next row waits for a new reply.
        EXPECT_EQ(replies.Take().size(), 1u);
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        const std::string body = "info=" + c.expectedBase64;
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().path, "/Soft/Sys/InstallationPackage");
        EXPECT_EQ(requests.back().body, body);
        const auto lines = log.NewLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], EndsWith("CMainDlg::StartInstallerStatistics Statistics url=" + url + " ret=" + body));
        // The next row starts from a config.ini without the flag.
        WriteTextFile(dir / "config.ini", "[Config]\ninstall_statistics_url=" + url + "\n");
    }
}

TEST_F(InstallStatisticsTest, FlagThatReadsAsZeroSendsNothing)
{
    const wchar_t* const values[] = {L"0", L"no", L""};
    for (const wchar_t* value : values) {
        SCOPED_TRACE(WideToAnsi(value));
        ASSERT_TRUE(platform::WriteProfileString(L"Config", L"install_stattistics", value, configPath));
        const LogWatch log;

        EXPECT_FALSE(CInstallStatistics(configPath).Start(replies.Sink()));

        // An empty request list alone could mean a request that hasn't arrived yet, so the running
        // count is checked as well.
        EXPECT_EQ(CHttpMgr::Instance()->RunningRequestCount(), 0u);
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_TRUE(log.NewLines().empty());
        EXPECT_EQ(DueFlag(), value);
    }
}

}  // namespace
