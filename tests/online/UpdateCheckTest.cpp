/*
 * Checks how versions are compared, when a staged package counts as pending, and what the download
 * phase leaves in the program folder. The download tests share a fixture that starts a local
 * server, gives it a 4096-byte package and writes the version address into config.ini; a test then
 * sets the installed version and starts the worker. The worker runs beside the test, so the final
 * files are inspected after IsDownloadRunning turns false. A successful run leaves Update.zip and
 * update.ini, a run without a newer package no Update folder at all.
 */
#include "CCheckUpdate.h"
#include "CompareVersion.h"
#include "FileUtils.h"
#include "LocalHttpServer.h"
#include "OnlineTestEnvironment.h"
#include "ProductKey.h"
#include "Profile.h"
#include "StringUtils.h"
#include "TempDir.h"
#include "UpdateStaging.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(CompareVersionTest, NumbersNotTextDecide)
{
    const struct {
        const wchar_t* installed;
        const wchar_t* offered;
        int expected;
    } cases[] = {
        {L"1.0.0.9", L"1.0.0.10", 1},  // as text "10" < "9"
        {L"1.0.0.10", L"1.0.0.9", -1},
        {L"1.2.0.0", L"1.2", 0},  // missing parts count as 0
        {L"", L"0.0.0.1", 1},     // no installed version yet
        {L"", L"", 0},
        {L"0.0.0.0", L"v1.2", 0},  // a leading letter reads nothing
        {L"1.0.0.3", L"1.0.0.3", 0},
        {L"2.0", L"1.9.9.9", -1},
        {L"1.0.0.3", L"1.0.x.4", -1},  // reading stops at the first mismatch: 1.0.0.0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToAnsi(std::wstring(c.installed) + L" vs " + c.offered));
        EXPECT_EQ(CompareVersion(c.installed, c.offered), c.expected);
    }
}

TEST(IsUpdatePendingTest, OnlyAWholePackageOfAtLeast100BytesCounts)
{
    const struct {
        const char* name;
        bool stagingFolder;
        int zipBytes;   // -1: no Update.zip
        int tempBytes;  // -1: no Update.zip.temp
        bool pending;
        bool zipKept;
    } cases[] = {
        {"no staging folder", false, -1, -1, false, false},
        {"empty staging folder", true, -1, -1, false, false},
        {"empty package", true, 0, -1, false, false},
        {"99-byte package", true, 99, -1, false, false},
        {"100-byte package", true, 100, -1, true, true},
        {"download cut off under its temporary name", true, -1, 5000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir programDir;
        const fs::path staging = programDir / "Update";
        if (c.stagingFolder)
            fs::create_directory(staging);
        if (c.zipBytes >= 0)
            WriteTextFile(staging / "Update.zip", std::string(static_cast<size_t>(c.zipBytes), 'z'));
        if (c.tempBytes >= 0)
            WriteTextFile(staging / "Update.zip.temp", std::string(static_cast<size_t>(c.tempBytes), 't'));

        EXPECT_EQ(IsUpdatePending(AnsiToWide(programDir.path().string())), c.pending);

        // Asking also tidies up, so this check has to follow the call: packages of 0 and 99 bytes
        // are deleted, one of 100 bytes stays.
        EXPECT_EQ(fs::exists(staging / "Update.zip"), c.zipKept);
        // A partial download isn't counted, although it is well over 100 bytes, nor is it touched:
        // its 5000 bytes are still there afterwards.
        if (c.tempBytes >= 0) {
            EXPECT_EQ(fs::file_size(staging / "Update.zip.temp"), static_cast<uintmax_t>(c.tempBytes));
        }
    }
}

// Phase 1 against the local server, in a program folder of the test's own.
class DownloadPhaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProductKey();
        ASSERT_TRUE(server.Start());
        server.SetPackage(LocalHttpServer::PatternBytes(4096));
        PointVersionUrlAt(server.BaseUrl() + "/Soft/Sys/GetNewVersion");
    }

    void PointVersionUrlAt(const std::string& url)
    {
        ASSERT_TRUE(
            platform::WriteProfileString(L"Config", L"version_url", AnsiToWide(url), ProgramPath("config.ini")));
    }

    std::wstring ProgramPath(const char* name) const { return AnsiToWide((programDir / name).string()); }

    CCheckUpdate::Options TestOptions() const { return {AnsiToWide(programDir.path().string()), false}; }

    // Runs the worker as a normal start does and waits for it to end.
    void RunPhaseOne()
    {
        CCheckUpdate check(TestOptions());
        check.StartCheckDownUpdatePackThread();
        // The assertion in WAIT_UNTIL returns from this function alone, which must therefore
        // return void. After a timeout the failure is recorded and the calling test goes on to its
        // own checks.
        WAIT_UNTIL(!check.IsDownloadRunning(), "the download worker");
    }

    TempDir programDir;
    LocalHttpServer server;
};

TEST_F(DownloadPhaseTest, NewerVersionLeavesThePackageAndItsVersionNote)
{
    WriteProductValue(L"version_str", L"1.0.0.2");

    RunPhaseOne();

    const fs::path staging = programDir / "Update";
    EXPECT_EQ(ReadTextFile(staging / "Update.zip"), LocalHttpServer::PatternBytes(4096));
    EXPECT_EQ(platform::ReadProfileString(L"CONFIG", L"version_str", L"", 64, ProgramPath("Update/update.ini")),
              L"1.0.0.3");
    EXPECT_FALSE(fs::exists(staging / "Update.zip.temp"));
    EXPECT_TRUE(IsUpdatePending(TestOptions().programDir));
}

TEST_F(DownloadPhaseTest, NoNewerPackageLeavesNoStagingFolder)
{
    std::string closedBase;
    {
        // Starting a server and letting it go at the end of the block yields a well-formed address
        // whose port was just in use, for the row where the service can't be reached.
        LocalHttpServer closed;
        ASSERT_TRUE(closed.Start());
        closedBase = closed.BaseUrl();
    }
    const std::string base = server.BaseUrl();
    const struct {
        const char* name;
        std::string installed;
        std::string reply;       // empty: the server's own (1.0.0.3 with a package)
        std::string versionUrl;  // empty: the server's version query
    } cases[] = {
        {"same version", "1.0.0.3", "", ""},
        {"older version offered", "1.0.1.0", "", ""},
        {"service unreachable", "1.0.0.2", "", closedBase + "/Soft/Sys/GetNewVersion"},
        {"service answers with an error page", "1.0.0.2", "", base + "/Soft/Sys/GetNewVersion?mode=500"},
        {"newer version without a package address", "1.0.0.2",
         R"({"success":true,"errmsg":"","result":{"version":"1.0.0.4"}})", ""},
        {"package address answers 404", "1.0.0.2",
         R"({"success":true,"errmsg":"","result":{"version":"1.0.0.4","pack_url":")" + base + R"(/x?mode=404"}})", ""},
        {"package cut off halfway", "1.0.0.2",
         R"({"success":true,"errmsg":"","result":{"version":"1.0.0.4","pack_url":")" + base + R"(/x?mode=truncated"}})",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProductValue(L"version_str", AnsiToWide(c.installed));
        server.SetVersionReply(c.reply);
        PointVersionUrlAt(c.versionUrl.empty() ? base + "/Soft/Sys/GetNewVersion" : c.versionUrl);
        // Left over from an earlier run: must not survive a run without a package.
        fs::create_directories(programDir / "Update");
        // 500 bytes would count as a pending package, so a leftover that survived could be taken
        // for a real update.
        WriteTextFile(programDir / "Update" / "Update.zip", std::string(500, 'o'));

        RunPhaseOne();

        // The folder itself must be gone, which also covers a partial Update.zip.temp from the row
        // cut off halfway.
        EXPECT_FALSE(fs::exists(programDir / "Update"));
    }
}

TEST_F(DownloadPhaseTest, EndingTheWorkersStopsADownloadUnderWayWithoutAPackage)
{
    WriteProductValue(L"version_str", L"1.0.0.2");
    // 8 MB with a pause per 64 KiB chunk: far from done when the converter exits.
    server.SetVersionReply(R"({"success":true,"errmsg":"","result":{"version":"1.0.0.4","pack_url":")" +
                           server.BaseUrl() + R"(/bytes?count=8000000&delay_ms=30"}})");
    const fs::path partial = programDir / "Update" / "Update.zip.temp";
    CCheckUpdate check(TestOptions());
    // The 8,000,000 bytes make 123 chunks of 64 KiB; at 30 ms each the download needs about 3.7 s,
    // which leaves time to stop it midway.
    check.StartCheckDownUpdatePackThread();
    std::error_code error;
    // While the file doesn't exist, file_size with an error code returns the largest uintmax_t,
    // which is greater than 0. Testing error after the call keeps the wait from ending before the
    // download has begun.
    WAIT_UNTIL(fs::file_size(partial, error) > 0 && !error, "the download to begin");

    EXPECT_TRUE(check.EndWorkers()) << "a running worker is left behind";

    // Allows for a worker that is still winding down when EndWorkers returns; the file checks
    // below would otherwise race with it.
    WAIT_UNTIL(!check.IsDownloadRunning(), "the stopped download to end");
    EXPECT_FALSE(fs::exists(programDir / "Update" / "Update.zip"));
    EXPECT_FALSE(fs::exists(programDir / "Update" / "update.ini"));
    EXPECT_FALSE(check.EndWorkers()) << "nothing is left to end";
}

}  // namespace
