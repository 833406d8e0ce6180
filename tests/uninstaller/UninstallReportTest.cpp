/*
 * Sends a real uninstall report to a recording local HTTP server and checks every part of the
 * request. The address and machine identifier are first written to a config file in a temporary
 * folder and read back, so the test covers the path from stored settings to bytes on the wire. The
 * reply comes through a callback, and the test waits for it before it reads the recorded requests.
 */
#include "UninstallReport.h"

#include "ConfigFile.h"
#include "LocalHttpServer.h"
#include "ProductKey.h"
#include "Profile.h"
#include "TextEncoding.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using platform::Utf8ToWide;

TEST(UninstallReportTest, PostsTheFiveMembersToTheAddressTheInstallationKept)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    TempDir folder;
    const std::wstring config = ConfigPathIn(Utf8ToWide(folder.path().string()));
    // The kept address already carries a query, so the sender has to extend that query and not
    // start a second one.
    ASSERT_TRUE(WriteReportUrlBase(config, Utf8ToWide(server.BaseUrl() + "/stat/setup?type=uninst")));
    // The key store lacks the identifier: the uninstaller takes config.ini's.
    ASSERT_TRUE(platform::WriteProfileString(L"MACHINE", L"MachineId", L"0123456789abcdef0123456789abcdef", config));
    const std::wstring machineId = ReadMachineId(config);
    ASSERT_EQ(machineId, L"0123456789abcdef0123456789abcdef");

    // These come before the call because the callback captures them by reference; the mutex guards
    // replied.
    std::mutex lock;
    std::condition_variable arrived;
    bool replied = false;
    const int id = SendUninstallReport(
        [&](std::unique_ptr<HttpResult>) {
            std::lock_guard<std::mutex> hold(lock);
            replied = true;
            arrived.notify_all();
        },
        ReadReportUrlBase(config), L"0", L"1.0.0.7", L"guanwan", machineId);
    ASSERT_GT(id, 0);
    {
        std::unique_lock<std::mutex> hold(lock);
        // The predicate also covers a reply that came before the wait began, which a bare wait
        // would miss.
        ASSERT_TRUE(arrived.wait_for(hold, std::chrono::seconds(20), [&] { return replied; }))
            << "no reply to the report";
    }

    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/stat/setup");
    // type comes from the kept address, the other three from the call's arguments.
    EXPECT_EQ(request.query,
              (std::map<std::string, std::string>{
                  {"type", "uninst"}, {"versionid", "0"}, {"version", "1.0.0.7"}, {"qudao", "guanwan"}}));
    // {"channel":"guanwan","ins_type":2,"machineid":"0123456789abcdef0123456789abcdef",
    //  "version":"1.0.0.7","versionid":"0"} and a line feed.
    EXPECT_EQ(request.body, "info=eyJjaGFubmVsIjoiZ3VhbndhbiIsImluc190eXBlIjoyLCJtYWNoaW5laWQiOiIwMTIzNDU2Nzg5YWJjZGVm"
                            "MDEyMzQ1Njc4OWFiY2RlZiIsInZlcnNpb24iOiIxLjAuMC43IiwidmVyc2lvbmlkIjoiMCJ9Cg==");
}

}  // namespace
