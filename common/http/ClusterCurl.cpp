/*
 * Runs GET, form POST and file download requests over one libcurl easy handle owned by the object.
 * A request sets its method, URL and write callback, adds the common options, and then blocks in
 * Perform, which turns the outcome into a CurlResult where 200 means success. Options and added
 * headers stay on the handle between requests, so settings that differ between requests are set
 * anew. A download is written to a ".temp" file and renamed at the end, with stop requests checked
 * during the transfer, after it and between rename attempts.
 */
#include "ClusterCurl.h"

#include "DebugPrint.h"
#include "FileUtils.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <exception>
#include <filesystem>
#include <thread>
#include <type_traits>
#include <unistd.h>

static_assert(std::is_same_v<curl_off_t, std::int64_t>, "the progress callback relies on 64-bit offsets");

namespace {

constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows; U; Windows NT 5.1; zh-CN; rv:1.9.2.3) Gecko/20100401 Firefox/3.6.3";
constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kSecureProtocolOnly = "https";
constexpr long kMaxRedirects = 5;
// With 100 ms of waiting after a busy attempt, 1800 attempts give a held target about three
// minutes to be released.
constexpr int kRenameAttempts = 1800;
constexpr auto kBusyRetryDelay = std::chrono::milliseconds(100);

// The rename error that means "someone still holds the target", worth waiting for.
bool IsBusy(int error)
{
    return error == EBUSY;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text beyond 1023 characters is cut off; vsnprintf still ends it with a zero.
std::string Format(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

CurlResult Stopped()
{
    return {-1, "download stopped"};
}

bool StartsSecure(const std::string& url)
{
    constexpr std::string_view kScheme = "https://";
    return url.size() >= kScheme.size() && std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

bool IsFolder(const std::string& path)
{
    // The error_code overload does not throw on a file system error; a path that cannot be
    // examined counts as no folder.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

void RemoveIfPresent(const std::string& file)
{
    ::unlink(file.c_str());
}

}  // namespace

ClusterCurl::ClusterCurl()
{
    m_curl = curl_easy_init();
    if (!m_curl)
        DebugPrint("curl_easy_init() failed: %d\n", errno);
}

ClusterCurl::~ClusterCurl()
{
    Cleanup();
}

// Resetting both pointers makes a second call harmless. Afterwards requests answer with NoHandle
// and AddHeader returns false.
void ClusterCurl::Cleanup()
{
    if (m_headers) {
        curl_slist_free_all(m_headers);
        m_headers = nullptr;
    }
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
}

// The values reach libcurl in SetCommonOptions, so they apply from the next request on.
void ClusterCurl::SetTimeouts(int connectSeconds, int totalSeconds)
{
    m_connectTimeout = connectSeconds;
    m_totalTimeout = totalSeconds;
}

// The callback is not owned: it must stay valid while a download runs. Null turns the reports off,
// but stop requests still work.
void ClusterCurl::SetProgress(int taskId, CLibcurlDownCallback* callback)
{
    m_taskId = taskId;
    m_callback = callback;
}

CurlResult ClusterCurl::NoHandle()
{
    DebugPrint("curl_easy_init() failed: m_pCurl == NULL\n");
    return {-1, "m_pCurl == NULL"};
}

bool ClusterCurl::AddHeader(const std::string& name, const std::string& value)
{
    if (name.empty() || !m_curl)
        return false;
    // On failure the append returns null and leaves the old list intact, so the result is checked
    // before it replaces m_headers.
    curl_slist* grown = curl_slist_append(m_headers, (name + ": " + value).c_str());
    if (!grown)
        return false;
    m_headers = grown;
    // libcurl keeps the pointer rather than a copy, so the list has to live as long as the handle
    // uses it. Its headers go out with all later requests of this object.
    return curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers) == CURLE_OK;
}

CurlResult ClusterCurl::Get(const std::string& url, std::string* reply)
{
    return ReplyRequest(url, nullptr, reply);
}

CurlResult ClusterCurl::Post(const std::string& url, const std::string& body, std::string* reply)
{
    return ReplyRequest(url, &body, reply);
}

CurlResult ClusterCurl::ReplyRequest(const std::string& url, const std::string* postBody, std::string* reply)
{
    if (!m_curl)
        return NoHandle();
    ReceiveTarget target{.reply = reply, .limit = m_maxReplyBytes};
    if (postBody) {
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        // Once per object: the same header twice would make a malformed request.
        if (!m_formContentTypeAdded)
            m_formContentTypeAdded = AddHeader("Content-Type", "application/x-www-form-urlencoded");
        // The explicit size lets a body contain zero bytes. The body itself is not copied by
        // libcurl, so the caller's string must stay unchanged until Perform returns.
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, postBody->c_str());
    } else {
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    }
    // A download on the same handle switches progress on, so it is switched off again here.
    // Without ProgressCallback, a stop request does not interrupt a GET or POST.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &ClusterCurl::httpDataWriter);
    SetCommonOptions(url, target);
    return Perform(target);
}

// The handle keeps the address of target, which must therefore outlive Perform; both callers hold
// it in a local variable until then.
void ClusterCurl::SetCommonOptions(const std::string& url, ReceiveTarget& target)
{
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &target);
    curl_easy_setopt(m_curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    // What started encrypted stays encrypted: a redirect to http would hand
    // the rest of the exchange to anyone on the way.
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, StartsSecure(url) ? kSecureProtocolOnly : kAllowedProtocols);
    // The first option checks the certificate chain, the second that the certificate belongs to
    // the host; a connection needs both to prove whom it reached.
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_trustedCertificates.empty()) {
        curl_blob certificates{m_trustedCertificates.data(), m_trustedCertificates.size(), CURL_BLOB_COPY};
        curl_easy_setopt(m_curl, CURLOPT_CAINFO_BLOB, &certificates);
    }
    // An announced length over the limit is refused before any byte arrives.
    curl_easy_setopt(m_curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(target.limit));
    // Requests run on worker threads; signals for name look-up time-outs are not thread-safe.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectTimeout));
    // libcurl takes a total time of 0 as no limit.
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, static_cast<long>(m_totalTimeout));
}

CurlResult ClusterCurl::Perform(const ReceiveTarget& target)
{
    const CURLcode code = curl_easy_perform(m_curl);
    CurlResult result{200, curl_easy_strerror(code)};
    long responseCode = 0;
    // The response code stays 0 when no header arrived, for example after a failed connection.
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &responseCode);
    if (code == CURLE_OK && responseCode == 200)
        return result;

    // A transfer that broke off after a 200 header is a failure, not a success:
    // then, as when nothing arrived, the library's error number is the status.
    const bool brokeOffAfterSuccess = code != CURLE_OK && responseCode == 200;
    // A complete 404 reply gives 404. A time-out (28) after a 200 header gives 28, and a refused
    // connection (7) gives 7. Other 2xx codes come out as themselves, so a caller testing for 200
    // treats 204 as a failure.
    result.code = responseCode != 0 && !brokeOffAfterSuccess ? static_cast<int>(responseCode) : static_cast<int>(code);
    // The library would only report a write error here. A reply refused for its announced length
    // never reaches Admit and keeps the library's own message.
    if (target.overLimit)
        result.message = "reply larger than " + std::to_string(target.limit) + " bytes refused";
    DebugPrint("curl send msg error: pRes=%s, lResCode=%ld \n", result.message.c_str(), static_cast<long>(result.code));
    return result;
}

// Counts what really arrives, which also covers replies that announce no length. With a limit of
// 100 and 90 received, 10 more bytes pass and 11 are refused. Comparing with the remainder avoids
// a sum that could overflow.
bool ClusterCurl::Admit(ReceiveTarget& target, size_t bytes)
{
    if (static_cast<std::int64_t>(bytes) > target.limit - target.received) {
        target.overLimit = true;
        return false;
    }
    target.received += static_cast<std::int64_t>(bytes);
    return true;
}

size_t ClusterCurl::httpDataWriter(char* data, size_t size, size_t count, void* target)
{
    auto* into = static_cast<ReceiveTarget*>(target);
    // Without a reply string the transfer fails as soon as body data arrives, since returning
    // fewer bytes than offered makes libcurl abort.
    if (!into || !into->reply) {
        DebugPrint("ClusterCurl httpDataWriter data error(%d) \n", errno);
        return 0;
    }
    const size_t bytes = size * count;
    if (!Admit(*into, bytes))
        return 0;
    // An exception must not travel through libcurl's C code, so running out of memory becomes a
    // write error.
    try {
        into->reply->append(data, bytes);
    } catch (const std::exception&) {
        return 0;
    }
    return bytes;
}

size_t ClusterCurl::fileDataWriter(char* data, size_t size, size_t count, void* target)
{
    auto* into = static_cast<ReceiveTarget*>(target);
    const size_t bytes = size * count;
    if (!Admit(*into, bytes))
        return 0;
    // A short count, as on a full disk, ends the transfer with a write error.
    return std::fwrite(data, 1, bytes, into->file);
}

int ClusterCurl::ProgressCallback(void* object, std::int64_t total, std::int64_t received, std::int64_t, std::int64_t)
{
    auto* self = static_cast<ClusterCurl*>(object);
    // Checked before the callback test, so a download without a callback can be stopped as well.
    if (self->StopRequested())
        return 1;  // ends the transfer
    if (!self->m_callback)
        return 0;
    const auto sinceLastReport = received - static_cast<std::int64_t>(self->m_lastReported);
    const auto onePercent = static_cast<std::int64_t>(static_cast<double>(total) * 0.01);
    // For a total of 1,000,000 bytes a report needs at least 10,000 new ones. An unknown total is
    // 0, so each call reports. The last stretch may stay under one percent, so the receiver must
    // not wait for received to equal total.
    if (sinceLastReport >= onePercent) {
        self->m_lastReported = static_cast<double>(received);
        self->m_callback->OnProgress(1, self->m_taskId, static_cast<double>(total), static_cast<double>(received));
    }
    return 0;
}

CurlResult ClusterCurl::downloadFile(const std::string& url, const std::string& folder, const std::string& fileName)
{
    if (!m_curl)
        return NoHandle();
    // With the previous download's count left in place, a new one would stay silent until it had
    // passed that count.
    m_lastReported = 0;
    try {
        if (!IsFolder(folder)) {
            CurlResult missing{-1, Format("save dir=%s is not exsit！", folder.c_str())};
            DebugPrint("%s", missing.message.c_str());
            return missing;
        }
        const std::string target = JoinPath(folder, fileName);
        const std::string temporary = target + ".temp";
        // The old file goes before the transfer starts, so a failed download leaves no earlier
        // copy to fall back on.
        RemoveIfPresent(target);
        RemoveIfPresent(temporary);

        CurlResult result = Download(url, target, temporary);
        // Replaces the library's "aborted by callback" result, and also catches a stop that came
        // after the last byte.
        if (StopRequested())
            result = Stopped();
        if (result.code == 200)
            result = RenameIntoPlace(temporary, target, result.message);
        // Tested anew rather than with else, because the rename may have turned a good transfer
        // into a failure.
        if (result.code != 200) {
            DebugPrint("%s", result.message.c_str());
            RemoveIfPresent(temporary);
        }
        return result;
    } catch (const std::exception&) {
        CurlResult failed{-1, Format("downloadFile api exception(%d)\n", errno)};
        DebugPrint("%s", failed.message.c_str());
        return failed;
    }
}

// Closes the file on each path after opening it, so the buffered bytes are flushed before the
// caller renames it.
CurlResult ClusterCurl::Download(const std::string& url, const std::string& target, const std::string& temporary)
{
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        return {-1, Format("downloadFile open file error(%d), %s", errno, target.c_str())};
    }
    ReceiveTarget into{.file = file, .limit = m_maxDownloadBytes};
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &ClusterCurl::fileDataWriter);
    // Progress must be on even without a callback, as ProgressCallback is what notices a stop
    // request during the transfer.
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &ClusterCurl::ProgressCallback);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
    SetCommonOptions(url, into);
    CurlResult result = Perform(into);
    // Buffered bytes that cannot be written make the file incomplete.
    if (std::fclose(file) != 0 && result.code == 200)
        result = {-1, Format("downloadFile close file error(%d), %s", errno, target.c_str())};
    return result;
}

// Checks for a stop before each attempt, so waiting for a busy target can be cut short. On success
// the transfer's own message is kept.
CurlResult ClusterCurl::RenameIntoPlace(const std::string& temporary, const std::string& target,
                                        const std::string& transferMessage)
{
    CurlResult result{200, transferMessage};
    int lastError = 0;
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
        if (StopRequested())
            return Stopped();
        if (std::rename(temporary.c_str(), target.c_str()) == 0)
            return {200, transferMessage};
        lastError = errno;
        if (IsBusy(lastError)) {
            std::this_thread::sleep_for(kBusyRetryDelay);
            // The code follows the latest attempt: -2 when the target was still busy at the end,
            // -1 for another error.
            result.code = -2;
        } else {
            result.code = -1;
        }
    }
    result.message = Format("rename error lasterror=[%d]", lastError);
    return result;
}
