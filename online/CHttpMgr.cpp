/*
 * Carries the program's HTTP traffic in two ways. PostRequest gives each request a thread that
 * transfers, passes the reply to the sink and finally removes its own entry from the map of
 * running requests; GetSync blocks its caller, and GetMajor builds on it to read the version
 * reply. The map is shared between submitters and workers under m_requestLock, while time-outs and
 * the quiet flag are process-wide atomics. Set those before posting, since a worker reads them as
 * it runs and not when the request is submitted.
 */
#include "CHttpMgr.h"

#include "CLog.h"
#include "ClusterCurl.h"
#include "StringUtils.h"

#include <json/json.h>

#include <optional>
#include <system_error>

namespace {

constexpr wchar_t kSource[] = L"HttpMgr.cpp";
// These limits apply to posted requests only; GetSync leaves its client at the client's own
// time-outs.
std::atomic<int> g_requestConnectSeconds{5};
std::atomic<int> g_requestTotalSeconds{60};
std::atomic<bool> g_quietFailures{false};

MyLock::CMutex g_instanceLock;
std::atomic<CHttpMgr*> g_instance{nullptr};

// Thrown when a member of the version reply has a type its use cannot take.
struct ReplyTypeError {};

// "success" counts as true the way the service has always meant it: true, a
// non-zero number, or a non-empty text, array or object.
bool IsTruthy(const Json::Value& value)
{
    // Texts count by length and not by meaning, so "0" and "false" are both true, while the number
    // 0 and an empty array are false.
    switch (value.type()) {
    case Json::nullValue:
        return false;
    case Json::intValue:
        return value.asInt64() != 0;
    case Json::uintValue:
        return value.asUInt64() != 0;
    case Json::realValue:
        return value.asDouble() != 0.0;
    case Json::booleanValue:
        return value.asBool();
    case Json::stringValue:
        return !value.asString().empty();
    case Json::arrayValue:
    case Json::objectValue:
        return value.size() != 0;
    }
    return false;
}

// Texts only: null is empty, booleans read as "true"/"false", and a number,
// array or object is a malformed reply rather than something to print.
std::wstring TextOf(const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        return {};
    case Json::booleanValue:
        return value.asBool() ? L"true" : L"false";
    case Json::stringValue:
        return AnsiToWide(value.asString());
    default:
        // Leaves GetMajor's reading at once: a version sent as the number 2.1 instead of the text
        // "2.1" ends there with a log line.
        throw ReplyTypeError{};
    }
}

std::optional<Json::Value> ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // An empty optional marks text that does not parse, which keeps it apart from a valid JSON
    // null; the parser's error text is dropped.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        return std::nullopt;
    return root;
}

bool HasMember(const Json::Value& value, const char* name)
{
    // The type is tested first because isMember may only be asked of an object or null; a reply
    // that is an array or a number would fail there.
    return value.isObject() && value.isMember(name);
}

void LogServerAnomaly(const std::string& reply)
{
    WriteLog(3, kSource, __LINE__, L"CHttpMgr::GetMajor", L"%s 服务器返回异常 strData=%s", L"CHttpMgr::GetMajor",
             AnsiToWide(reply));
}

}  // namespace

CHttpMgr* CHttpMgr::Instance()
{
    if (!g_instance.load()) {
        g_instanceLock.Lock();
        // Looked at again under the lock, since another thread may have created the instance
        // between the first look and the lock. Later calls see the pointer set and take no lock.
        if (!g_instance.load())
            g_instance = new CHttpMgr;
        g_instanceLock.Unlock();
    }
    return g_instance;
}

int CHttpMgr::PostRequest(std::string url, std::string body, HttpResultSink resultSink, int userValue)
{
    auto request = std::make_unique<HttpRequest>();
    request->url = std::move(url);
    request->body = std::move(body);
    request->requestId = ++m_nextRequestId;
    request->methodFlag = 0;
    request->userValue = userValue;
    request->resultSink = std::move(resultSink);
    // Kept aside because the request is moved into the thread below and must not be read here
    // afterwards.
    const int requestId = request->requestId;

    // The worker ends by removing its own entry under this lock, so holding it
    // until the entry exists lets the worker always find it.
    m_requestLock.Lock();
    try {
        m_runningRequests.emplace(requestId, std::thread(&CHttpMgr::HttpThreadProc, std::move(request)));
    } catch (const std::system_error&) {
        // No entry was made and the sink is never called. The id is used up all the same, so the
        // next request gets the following number.
        m_requestLock.Unlock();
        return -1;
    }
    m_requestLock.Unlock();
    return requestId;
}

void CHttpMgr::HttpThreadProc(std::unique_ptr<HttpRequest> request)
{
    {
        ClusterCurl client;
        client.SetTimeouts(g_requestConnectSeconds, g_requestTotalSeconds);
        const bool isGet = request->methodFlag != 0;
        std::string reply;
        const CurlResult result =
            isGet ? client.Get(request->url, &reply) : client.Post(request->url, request->body, &reply);
        if (result.code != 200 && !g_quietFailures)
            WriteLog(3, kSource, __LINE__, L"CHttpMgr::HttpThreadProc", L"%s url=%s code=%d reason=%s",
                     isGet ? L"get" : L"post", AnsiToWide(request->url), result.code, AnsiToWide(result.message));

        auto record = std::make_unique<HttpResult>();
        record->reply = std::move(reply);
        record->requestId = request->requestId;
        record->userValue = request->userValue;
        // Called before the entry is removed, so a request whose sink is still working counts as
        // running.
        if (request->resultSink)
            request->resultSink(std::move(record));
    }
    // The block above has ended by now, so the client and its buffers are gone before the request
    // stops being counted.
    Instance()->ForgetRequest(request->requestId);
}

void CHttpMgr::SetRequestTimeouts(int connectSeconds, int totalSeconds)
{
    g_requestConnectSeconds = connectSeconds;
    g_requestTotalSeconds = totalSeconds;
}

void CHttpMgr::SetQuietFailures(bool quiet)
{
    g_quietFailures = quiet;
}

void CHttpMgr::ForgetRequest(int requestId)
{
    std::thread worker;
    m_requestLock.Lock();
    const auto entry = m_runningRequests.find(requestId);
    if (entry != m_runningRequests.end()) {
        // The handle is moved out because erasing a joinable std::thread terminates the process,
        // and the worker, which runs this itself, cannot join itself. Detaching lets it finish
        // alone.
        worker = std::move(entry->second);
        m_runningRequests.erase(entry);
    }
    m_requestLock.Unlock();
    if (worker.joinable())
        worker.detach();
}

size_t CHttpMgr::RunningRequestCount()
{
    m_requestLock.Lock();
    const size_t count = m_runningRequests.size();
    m_requestLock.Unlock();
    return count;
}

void CHttpMgr::GetSync(std::string& reply, bool& success, const std::string& url)
{
    ClusterCurl client;
    std::string received;
    const CurlResult result = client.Get(url, &received);
    success = result.code == 200;
    reply = received;
}

void CHttpMgr::GetMajor(std::wstring& version, std::wstring& packUrl, const std::wstring& configPath)
{
    const std::string url = WideToAnsi(ReadVersionUrl(configPath));
    std::string reply;
    bool ok = false;
    GetSync(reply, ok, url);
    // A failed transfer or an unparsable reply returns without a log line here and leaves both
    // outputs as the caller set them.
    if (!ok)
        return;
    const auto root = ParseJson(reply);
    if (!root)
        return;

    try {
        // All three members must be present, though errmsg is only looked for and its value is not
        // used.
        if (!HasMember(*root, "success") || !HasMember(*root, "errmsg") || !HasMember(*root, "result")) {
            LogServerAnomaly(reply);
            return;
        }
        if (!IsTruthy((*root)["success"])) {
            LogServerAnomaly(reply);
            return;
        }
        const Json::Value& result = (*root)["result"];
        // A null result passes and simply supplies nothing, as HasMember is false for it; a text,
        // number or array counts as malformed.
        if (!result.isObject() && !result.isNull())
            throw ReplyTypeError{};
        if (HasMember(result, "version"))
            version = TextOf(result["version"]);
        // The outputs are filled one after the other, so a good version followed by a numeric
        // pack_url leaves the version assigned and packUrl untouched. A null pack_url does assign,
        // namely an empty text.
        if (HasMember(result, "pack_url"))
            packUrl = TextOf(result["pack_url"]);
    } catch (const ReplyTypeError&) {
        WriteLog(3, kSource, __LINE__, L"CHttpMgr::GetMajor", L"json parse error ret=%s", AnsiToWide(reply));
    }
}
