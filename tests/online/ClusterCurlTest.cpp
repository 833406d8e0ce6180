/*
 * Runs the HTTP client against local plain and TLS servers and compares three things: the returned
 * CurlResult, the collected reply and the requests the server saw. The result's code holds an HTTP
 * status if one was received, a libcurl error number if the transfer failed without a usable
 * status, or -1 if the client gave up on its own. The message carries libcurl's text for the
 * transfer, so code and message can point to different things and have to be read together. The
 * reply string is cleared between rounds so that each check sees one transfer only.
 */
#include "ClusterCurl.h"
#include "LocalHttpServer.h"
#include "StandardError.h"
#include "TempDir.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::AnyOf;
using ::testing::HasSubstr;

namespace {

const std::string kFormType = "application/x-www-form-urlencoded";

class ClusterCurlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        client.SetTimeouts(5, 15);
    }

    std::string Url(const std::string& pathAndQuery) const { return server.BaseUrl() + pathAndQuery; }

    LocalHttpServer server;
    ClusterCurl client;
    std::string reply;
};

TEST_F(ClusterCurlTest, GetCollectsTheReplyOfA200)
{
    const CurlResult result = client.Get(Url("/Soft/Sys/GetNewVersion"), &reply);

    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(result.message, curl_easy_strerror(CURLE_OK));
    EXPECT_THAT(reply, HasSubstr(R"("version":"1.0.0.3")"));
    // Stops the test if the count is wrong, since the next lines read element 0.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_THAT(server.Requests()[0].Header("user-agent"), HasSubstr("Firefox/3.6.3"));
}

// For libcurl a 404 is a finished transfer, so the message is the same "No error" as after a 200
// and only the code tells them apart. The error page still lands in the reply.
TEST_F(ClusterCurlTest, HttpErrorsBecomeTheStatusWithTheLibrarySuccessTextAndThePage)
{
    const struct {
        const char* target;
        int status;
    } cases[] = {
        {"/status?mode=404", 404},
        {"/status?mode=500", 500},
        {"/no/such/path", 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        reply.clear();
        std::string diagnostics;
        CurlResult result;
        // Standard error is captured around the call, because the client also writes the status
        // there.
        diagnostics = StandardErrorOf([&] { result = client.Get(Url(c.target), &reply); });

        EXPECT_EQ(result.code, c.status);
        EXPECT_EQ(result.message, curl_easy_strerror(CURLE_OK));
        EXPECT_THAT(reply, HasSubstr("<h1>" + std::to_string(c.status)));
        EXPECT_THAT(diagnostics,
                    HasSubstr("[curl send msg error: pRes=No error, lResCode=" + std::to_string(c.status)));
    }
}

TEST_F(ClusterCurlTest, TransferFailuresBecomeTheLibraryErrorNumber)
{
    // Names under .invalid are reserved and never resolve. A reset connection may show up as
    // either of two errors, depending on how far the exchange had got, so the expected codes are
    // lists. The file and ftp addresses must be refused for their protocol alone.
    const struct {
        std::string url;
        std::vector<int> codes;
    } cases[] = {
        {"http://pictavo-test.invalid/Soft/Sys/GetNewVersion", {CURLE_COULDNT_RESOLVE_HOST}},
        {Url("/status?mode=reset"), {CURLE_RECV_ERROR, CURLE_GOT_NOTHING}},
        {"file:///etc/hostname", {CURLE_UNSUPPORTED_PROTOCOL}},
        {"ftp://127.0.0.1:" + std::to_string(server.Port()) + "/", {CURLE_UNSUPPORTED_PROTOCOL}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        reply.clear();
        const CurlResult result = client.Get(c.url, &reply);

        EXPECT_THAT(c.codes, ::testing::Contains(result.code));
        // The cast holds because every code expected here is a libcurl number and not an HTTP
        // status.
        EXPECT_EQ(result.message, curl_easy_strerror(static_cast<CURLcode>(result.code)));
        EXPECT_EQ(reply, "");
    }
}

TEST_F(ClusterCurlTest, PostSendsTheFormBodyWithTheFormContentType)
{
    // The empty body matters as a case of its own: it must still go out as a POST, with the form
    // type and a content length of 0.
    for (const std::string body : {"channel=1&version=1.0.0.3&mac=AB%3ACD", ""}) {
        SCOPED_TRACE("body: " + body);
        // A new client in each round, so both bodies are tried as a first post; repeated posts by
        // one client have their own test.
        ClusterCurl poster;
        reply.clear();
        const CurlResult result = poster.Post(Url("/Soft/Sys/Report"), body, &reply);

        EXPECT_EQ(result.code, 200);
        EXPECT_EQ(reply, R"({"success":true,"errmsg":"","result":{}})");
        // The server keeps the earlier round's request as well, so the newest one is taken.
        const ReceivedRequest sent = server.Requests().back();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.path, "/Soft/Sys/Report");
        EXPECT_EQ(sent.Header("content-type"), kFormType);
        EXPECT_EQ(sent.Header("content-length"), std::to_string(body.size()));
        EXPECT_EQ(sent.body, body);
    }
}

TEST_F(ClusterCurlTest, OneClientPostingTwiceSendsOneContentTypeAndKeepsItsOwnHeaders)
{
    // An empty name is refused, and the refusal must not spoil the header added next.
    EXPECT_FALSE(client.AddHeader("", "ignored"));
    EXPECT_TRUE(client.AddHeader("X-Pictavo-Task", "7"));

    EXPECT_EQ(client.Post(Url("/a"), "x=1", &reply).code, 200);
    EXPECT_EQ(client.Post(Url("/b"), "x=2", &reply).code, 200);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // Both posts are compared with the same values: the added header must survive the first post,
    // and the form type must not pile up with the second.
    for (const auto& sent : requests) {
        SCOPED_TRACE(sent.path);
        EXPECT_EQ(sent.Header("content-type"), kFormType);
        EXPECT_EQ(sent.Header("x-pictavo-task"), "7");
    }
    EXPECT_EQ(requests[1].body, "x=2");
}

TEST_F(ClusterCurlTest, RedirectsAreFollowedButALoopEndsAfterFive)
{
    const CurlResult followed = client.Get(Url("/r?mode=redirect&to=" + Url("/Soft/Sys/GetNewVersion")), &reply);
    EXPECT_EQ(followed.code, 200);
    EXPECT_THAT(reply, HasSubstr(R"("success":true)"));

    // The redirect above has already left requests in the server's list, so the loop is counted as
    // a difference.
    const size_t before = server.Requests().size();
    const CurlResult looped = client.Get(Url("/loop?mode=loop"), &reply);

    // The code is the status of the last answer received, 302, and only the message says that the
    // limit ended the transfer. A caller that looks for a libcurl number in the code would miss
    // it.
    EXPECT_EQ(looped.code, 302);
    EXPECT_EQ(looped.message, curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS));
    EXPECT_EQ(server.Requests().size() - before, 6u) << "the first request and five redirects";
}

TEST_F(ClusterCurlTest, ARedirectToAnotherProtocolIsNotFollowed)
{
    TempDir temp;
    // A real file with known text, so that a followed file address would show up in the reply.
    WriteTextFile(temp / "secret.txt", "local file content");
    const std::string targets[] = {
        "file://" + (temp / "secret.txt").string(),
        "ftp://127.0.0.1:" + std::to_string(server.Port()) + "/",
    };
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        reply.clear();
        const size_t before = server.Requests().size();

        const CurlResult result = client.Get(Url("/r?mode=redirect&to=" + target), &reply);

        EXPECT_NE(result.code, 200);
        EXPECT_EQ(result.message, curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
        EXPECT_THAT(reply, ::testing::Not(HasSubstr("local file content")));
        // The one request is the one answered with the redirect; the ftp row points at this
        // server's own port, so a connection there leading to a request would be counted as well.
        EXPECT_EQ(server.Requests().size() - before, 1u);
    }
}

TEST_F(ClusterCurlTest, RepliesLargerThanTheLimitAreRefused)
{
    // 2097152 bytes are 2 MiB, twice the default limit. The rows cover a body of unannounced
    // length, an announced one and one that does not end.
    const std::string cases[] = {
        "/bytes?count=2097152&announce=0",
        "/bytes?count=2097152",
        "/endless?mode=endless",
    };
    // No limit set: replies kept in memory stop at 1 MiB by default.
    for (const auto& target : cases) {
        SCOPED_TRACE(target);
        reply.clear();
        const CurlResult result = client.Get(Url(target), &reply);

        // Two errors are accepted, because the size can be refused from the announced length or
        // only when too many bytes have come in.
        EXPECT_THAT(result.code, AnyOf(CURLE_WRITE_ERROR, CURLE_FILESIZE_EXCEEDED));
        // The part received before the refusal may remain in the reply, so its size is bounded and
        // not expected to be zero.
        EXPECT_LE(reply.size(), 1024u * 1024u);
    }
}

TEST_F(ClusterCurlTest, AReplyJustWithinTheLimitIsKept)
{
    // Limit and body are both 300000 bytes: the limit itself is still allowed.
    client.SetMaxReceiveBytes(300000);
    const CurlResult result = client.Get(Url("/bytes?count=300000&announce=0"), &reply);

    EXPECT_EQ(result.code, 200);
    EXPECT_EQ(reply, LocalHttpServer::PatternBytes(300000));
}

TEST_F(ClusterCurlTest, AGetWithoutReplyStringFailsInsteadOfWritingNowhere)
{
    // The server does answer, but with no string to take the bytes the write fails, and that error
    // replaces the 200 in the code.
    const CurlResult result = client.Get(Url("/Soft/Sys/GetNewVersion"), nullptr);

    EXPECT_EQ(result.code, CURLE_WRITE_ERROR);
}

TEST_F(ClusterCurlTest, AClientWithoutHandleFailsLocally)
{
    client.Cleanup();

    // Both calls run while the list is built, before the first check. Each gives -1, and the
    // server's empty request list below shows that neither went out.
    for (const CurlResult& result : {client.Get(Url("/"), &reply), client.Post(Url("/"), "a=1", &reply)}) {
        EXPECT_EQ(result.code, -1);
        EXPECT_EQ(result.message, "m_pCurl == NULL");
    }
    EXPECT_FALSE(client.AddHeader("X-Any", "1"));
    EXPECT_TRUE(server.Requests().empty());
}

// The certificate is not made known to the client here, so the handshake fails before any request
// is sent.
TEST(ClusterCurlTlsTest, ASelfSignedServerIsRefused)
{
    LocalHttpServer server(/*tls=*/true);
    ASSERT_TRUE(server.Start());
    ClusterCurl client;
    client.SetTimeouts(5, 15);
    std::string reply;

    const CurlResult result = client.Get(server.BaseUrl() + "/Soft/Sys/GetNewVersion", &reply);

    EXPECT_EQ(result.code, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(reply, "");
    EXPECT_TRUE(server.Requests().empty()) << "no request may pass an untrusted handshake";
}

TEST(ClusterCurlTlsTest, AnHttpsAddressRedirectingToHttpIsRefused)
{
    LocalHttpServer secure(/*tls=*/true);
    LocalHttpServer plain;
    ASSERT_TRUE(secure.Start());
    ASSERT_TRUE(plain.Start());
    ClusterCurl client;
    client.SetTimeouts(5, 15);
    // Needed for the first request to pass the handshake. Without it both rows would fail there,
    // and the refused redirect would prove nothing.
    client.SetTrustedCertificates(secure.CertificatePem());
    const struct {
        const char* row;
        std::string target;
        bool followed;
    } cases[] = {
        {"https to http", plain.BaseUrl() + "/Soft/Sys/GetNewVersion", false},
        {"https to https", secure.BaseUrl() + "/Soft/Sys/GetNewVersion", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::string reply;
        const CurlResult result = client.Get(secure.BaseUrl() + "/r?mode=redirect&to=" + c.target, &reply);

        EXPECT_EQ(result.code == 200, c.followed) << result.code;
        if (!c.followed)
            EXPECT_EQ(result.message, curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
        EXPECT_EQ(reply.empty(), !c.followed);
    }
    // Checked on the plain server itself, since the client's result alone would not show a request
    // that was sent and then dropped.
    EXPECT_TRUE(plain.Requests().empty()) << "nothing may leave in the clear";
}

}  // namespace
