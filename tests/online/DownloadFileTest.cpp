/*
 * Downloads packages from a local server into a temporary folder and checks both the result and
 * what is left on disk. Only a whole body may end up under the requested name; the working file
 * with .temp added must be gone after success and failure alike. The code is an HTTP status, a
 * libcurl error number or -1 for failures the client finds itself. Progress goes to a callback,
 * and a stop flag shared between the test and the client ends a running transfer.
 */
#include "ClusterCurl.h"
#include "LocalHttpServer.h"
#include "TempDir.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;
using ::testing::AnyOf;

namespace {

constexpr size_t kPackageBytes = 300 * 1024;

struct ProgressReport {
    int kind;
    // The number given to SetProgress, passed back unchanged with each report.
    int taskId;
    double total;
    double received;
};

// Records every report; optionally raises a stop flag at the first report
// that shows bytes, as an owner whose user pressed "cancel" would.
class RecordingCallback : public CLibcurlDownCallback {
public:
    void OnProgress(int kind, int taskId, double totalBytes, double receivedBytes) override
    {
        reports.push_back({kind, taskId, totalBytes, receivedBytes});
        // Reports with zero received bytes do not raise the flag, so the stop falls into a
        // transfer that is really under way.
        if (stopOnFirstBytes && receivedBytes > 0)
            stopOnFirstBytes->store(true);
    }

    std::vector<ProgressReport> reports;
    // Null means that reports are only recorded.
    std::atomic<bool>* stopOnFirstBytes = nullptr;
};

class DownloadFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A known pattern lets the tests compare the saved file byte for byte and not just by its
        // size.
        server.SetPackage(LocalHttpServer::PatternBytes(kPackageBytes));
        ASSERT_TRUE(server.Start());
        client.SetTimeouts(5, 30);
    }

    CurlResult Download(const std::string& pathAndQuery, const std::string& fileName = "Update.zip")
    {
        return client.downloadFile(server.BaseUrl() + pathAndQuery, folder.path().string(), fileName);
    }

    bool Exists(const std::string& name) const { return fs::exists(folder / name); }
    // Looks for the default file name only, so it fits downloads that did not pass a name of their
    // own.
    void ExpectNothingKept() const
    {
        EXPECT_FALSE(Exists("Update.zip"));
        EXPECT_FALSE(Exists("Update.zip.temp"));
    }

    LocalHttpServer server;
    ClusterCurl client;
    TempDir folder;
};

TEST_F(DownloadFileTest, APackageLandsUnderItsNameAndProgressIsReported)
{
    RecordingCallback progress;
    client.SetProgress(42, &progress);

    const CurlResult result = Download("/pack/Update.zip");

    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(result.message, curl_easy_strerror(CURLE_OK));
    EXPECT_EQ(ReadTextFile(folder / "Update.zip"), LocalHttpServer::PatternBytes(kPackageBytes));
    EXPECT_FALSE(Exists("Update.zip.temp"));
    // Without this stop, the loop would check nothing on an empty list and back() below would be
    // undefined.
    ASSERT_FALSE(progress.reports.empty());
    double lastReceived = 0;
    for (const auto& report : progress.reports) {
        EXPECT_EQ(report.kind, 1);
        EXPECT_EQ(report.taskId, 42);
        // Equal values are allowed, since libcurl also reports progress when no new bytes have
        // come; only a fall is wrong.
        EXPECT_GE(report.received, lastReceived);
        lastReceived = report.received;
    }
    // An exact comparison is fine here: 300 * 1024 = 307200 is a whole number that a double holds
    // exactly.
    EXPECT_EQ(progress.reports.back().received, static_cast<double>(kPackageBytes));
    EXPECT_EQ(progress.reports.back().total, static_cast<double>(kPackageBytes));
}

// A failed download removes the older package too, so a file under this name never stems from an
// earlier run once the call has returned.
TEST_F(DownloadFileTest, AnExistingTargetIsReplacedOnSuccessAndGoneOnFailure)
{
    const struct {
        const char* target;
        int code;
    } cases[] = {
        {"/pack/Update.zip", 200},
        {"/pack/Update.zip?mode=404", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Written anew in each round, as the download changes both files. The leftover working
        // file must not end up in the new package, which the full comparison below would reveal.
        WriteTextFile(folder / "Update.zip", "old package");
        WriteTextFile(folder / "Update.zip.temp", "left from an earlier run");

        const CurlResult result = Download(c.target);

        EXPECT_EQ(result.code, c.code);
        EXPECT_FALSE(Exists("Update.zip.temp"));
        if (c.code == 200)
            EXPECT_EQ(ReadTextFile(folder / "Update.zip"), LocalHttpServer::PatternBytes(kPackageBytes));
        else
            EXPECT_FALSE(Exists("Update.zip"));
    }
}

TEST_F(DownloadFileTest, FailedTransfersKeepNothing)
{
    // The codes mix HTTP statuses with libcurl numbers. The redirect loop counts as 302, the
    // status of its last answer, and a reset may show as either of two errors.
    const struct {
        const char* target;
        std::vector<int> codes;
    } cases[] = {
        {"/pack/Update.zip?mode=404", {404}},
        {"/pack/Update.zip?mode=500", {500}},
        {"/pack/Update.zip?mode=reset", {CURLE_RECV_ERROR, CURLE_GOT_NOTHING}},
        {"/pack/Update.zip?mode=loop", {302}},
        // A body that ends early must not be mistaken for a whole package.
        {"/pack/Update.zip?mode=truncated", {CURLE_PARTIAL_FILE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const CurlResult result = Download(c.target);

        EXPECT_THAT(c.codes, ::testing::Contains(result.code));
        ExpectNothingKept();
    }
}

// The folder is checked before anything is sent: the server sees no request, and the client does
// not create the folder.
TEST_F(DownloadFileTest, AMissingFolderFailsLocallyAndCreatesNothing)
{
    const std::string missing = (folder / "not-there").string();

    const CurlResult result = client.downloadFile(server.BaseUrl() + "/pack/Update.zip", missing, "Update.zip");

    EXPECT_EQ(result.code, -1);
    // Compared byte for byte, so the client's text and this one have to be changed together.
    EXPECT_EQ(result.message, "save dir=" + missing + " is not exsit！");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(DownloadFileTest, RaisingTheStopFlagEndsTheDownloadWithoutATarget)
{
    // One flag with two users: the callback raises it at the first bytes, and the client watches
    // it during the transfer. The 64 pieces of the body take about 1.3 seconds, which leaves time
    // to react.
    std::atomic<bool> stop{false};
    RecordingCallback progress;
    progress.stopOnFirstBytes = &stop;
    client.SetProgress(1, &progress);
    client.SetStopFlag(&stop);

    // 4 MiB in 64 KiB pieces, 20 ms apart: the stop arrives long before the end.
    const CurlResult result = Download("/bytes?count=4194304&delay_ms=20");

    EXPECT_EQ(result.code, -1);
    // The client's own text and -1 stand in for the error libcurl gives for an aborted transfer.
    EXPECT_EQ(result.message, "download stopped");
    ExpectNothingKept();
    // The server is stopped first, so that the count is final when it is read.
    server.Stop();
    EXPECT_EQ(server.WholeByteBodies(), 0) << "the transfer went on after the stop";
}

// Here the flag is up before the call. Only the code and the folder are checked, which leaves open
// at what point the client gives up.
TEST_F(DownloadFileTest, AStopFlagRaisedBeforehandKeepsNothing)
{
    std::atomic<bool> stop{true};
    client.SetStopFlag(&stop);

    const CurlResult result = Download("/pack/Update.zip");

    EXPECT_EQ(result.code, -1);
    ExpectNothingKept();
}

TEST_F(DownloadFileTest, ABodyOverTheLimitIsRefusedWhetherAnnouncedOrNot)
{
    client.SetMaxReceiveBytes(1024 * 1024);
    // 5242880 bytes are 5 MiB against a limit of 1 MiB. The endless body has no size to judge by,
    // so it can only be stopped while it arrives.
    for (const char* target : {"/bytes?count=5242880&announce=0", "/bytes?count=5242880", "/e?mode=endless"}) {
        SCOPED_TRACE(target);
        const CurlResult result = Download(target);

        EXPECT_THAT(result.code, AnyOf(CURLE_WRITE_ERROR, CURLE_FILESIZE_EXCEEDED));
        ExpectNothingKept();
    }
}

TEST_F(DownloadFileTest, ATargetThatCannotBeReplacedFailsAfterTheRetries)
{
    // A folder in the target's place can be neither deleted as a file nor renamed over.
    fs::create_directories(folder / "Update.zip" / "inside");

    const CurlResult result = Download("/pack/Update.zip");

    EXPECT_EQ(result.code, -1);
    // Only the beginning is compared, as the number after it is the system's error code.
    EXPECT_THAT(result.message, ::testing::StartsWith("rename error lasterror=["));
    // The inner folder keeps the target from being empty, because an empty folder could be removed
    // like a file. It must still be there: the client may not clear a whole tree to make room.
    EXPECT_TRUE(fs::is_directory(folder / "Update.zip" / "inside"));
    // The transfer itself succeeded, but the finished working file is removed as well when it
    // cannot take its final name.
    EXPECT_FALSE(Exists("Update.zip.temp"));
}

// All three calls share one handle, so settings left by one kind of transfer would show in the
// next: a post body in the download, or a reply written to the file.
TEST_F(DownloadFileTest, OneClientPostsDownloadsAndGetsInTurn)
{
    std::string reply;
    ASSERT_EQ(client.Post(server.BaseUrl() + "/report", "a=1", &reply).code, 200);
    ASSERT_EQ(Download("/pack/Update.zip").code, 200);
    // Drops the post's reply, so that the last check can only be met by the get.
    reply.clear();
    ASSERT_EQ(client.Get(server.BaseUrl() + "/Soft/Sys/GetNewVersion", &reply).code, 200);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].method, "GET") << "a download after a post must not post again";
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(ReadTextFile(folder / "Update.zip"), LocalHttpServer::PatternBytes(kPackageBytes));
    EXPECT_THAT(reply, ::testing::HasSubstr(R"("success":true)")) << "a get after a download collects its reply";
}

TEST(DownloadFileTlsTest, ASelfSignedServerIsRefusedAndNothingKept)
{
    LocalHttpServer server(/*tls=*/true);
    ASSERT_TRUE(server.Start());
    TempDir folder;
    ClusterCurl client;
    client.SetTimeouts(5, 30);

    const CurlResult result =
        client.downloadFile(server.BaseUrl() + "/pack/Update.zip", folder.path().string(), "Update.zip");

    EXPECT_EQ(result.code, CURLE_PEER_FAILED_VERIFICATION);
    // Looks at the whole folder and not just the two known names, so a stray file of any name
    // would be found.
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(DownloadFileNoHandleTest, FailsLocally)
{
    TempDir folder;
    ClusterCurl client;
    // With the handle gone, the call must fail before it uses the address; the result is the same
    // -1 and text that Get and Post give.
    client.Cleanup();

    const CurlResult result = client.downloadFile("http://127.0.0.1:1/x", folder.path().string(), "Update.zip");

    EXPECT_EQ(result.code, -1);
    EXPECT_EQ(result.message, "m_pCurl == NULL");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
