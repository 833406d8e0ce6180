#pragma once

#include "CLibcurlDownCallback.h"
#include "CurlResult.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

typedef void CURL;
struct curl_slist;

// Every HTTP exchange of the programs goes through this client: form posts and
// GETs whose reply is collected into a string, and downloads that land in
// "<target>.temp" and are renamed into place only once complete, so a broken
// download never leaves a partial target. Only http and https are spoken (for
// redirects too, at most five of them, and never from https down to http),
// certificates and host names are always verified, and no transfer may bring
// more bytes than its limit (1 MiB for a reply kept in memory, 512 MiB for a
// download), even when the server announces no length.
//
// Synchronous: each call runs on the caller's thread. One thread at a time per
// object; the stop flag may be raised from any thread.
class ClusterCurl {
public:
    static constexpr std::int64_t kDefaultMaxReplyBytes = 1024 * 1024;
    static constexpr std::int64_t kDefaultMaxDownloadBytes = 512LL * 1024 * 1024;

    ClusterCurl();
    ~ClusterCurl();
    ClusterCurl(const ClusterCurl&) = delete;
    ClusterCurl& operator=(const ClusterCurl&) = delete;

    CurlResult Get(const std::string& url, std::string* reply);
    // body is an already encoded form ("key=value&key=value"); it may be empty.
    CurlResult Post(const std::string& url, const std::string& body, std::string* reply);
    // Saves the reply to folder/fileName, deleting any old copy first.
    CurlResult downloadFile(const std::string& url, const std::string& folder, const std::string& fileName);
    // Adds "name: value" to the headers of every later request of this object.
    bool AddHeader(const std::string& name, const std::string& value);
    // Frees the header list and the handle; later requests fail with -1.
    void Cleanup();

    void SetTimeouts(int connectSeconds, int totalSeconds);
    // One limit for replies and downloads alike.
    void SetMaxReceiveBytes(std::int64_t bytes) { m_maxReplyBytes = m_maxDownloadBytes = bytes; }
    // Extra certificates to trust besides the system's, in PEM form: for a
    // service whose certificate comes from an authority of its own.
    void SetTrustedCertificates(std::string pem) { m_trustedCertificates = std::move(pem); }
    // callback may be null; it is told taskId with every report.
    void SetProgress(int taskId, CLibcurlDownCallback* callback);
    // While *stop is true, a running download ends without a target.
    void SetStopFlag(const std::atomic<bool>* stop) { m_stop = stop; }

private:
    // Where one transfer's bytes go, and how many it may still bring.
    struct ReceiveTarget {
        std::string* reply = nullptr;
        std::FILE* file = nullptr;
        std::int64_t limit = 0;
        std::int64_t received = 0;
        bool overLimit = false;
    };

    static size_t httpDataWriter(char* data, size_t size, size_t count, void* target);
    static size_t fileDataWriter(char* data, size_t size, size_t count, void* target);
    static bool Admit(ReceiveTarget& target, size_t bytes);
    static int ProgressCallback(void* object, std::int64_t total, std::int64_t received, std::int64_t, std::int64_t);

    CurlResult ReplyRequest(const std::string& url, const std::string* postBody, std::string* reply);
    CurlResult Download(const std::string& url, const std::string& target, const std::string& temporary);
    CurlResult RenameIntoPlace(const std::string& temporary, const std::string& target,
                               const std::string& transferMessage);
    void SetCommonOptions(const std::string& url, ReceiveTarget& target);
    CurlResult Perform(const ReceiveTarget& target);
    bool StopRequested() const { return m_stop && m_stop->load(); }
    static CurlResult NoHandle();

    int m_connectTimeout = 30;
    int m_totalTimeout = 3600;
    CURL* m_curl = nullptr;
    curl_slist* m_headers = nullptr;
    bool m_formContentTypeAdded = false;
    std::int64_t m_maxReplyBytes = kDefaultMaxReplyBytes;
    std::int64_t m_maxDownloadBytes = kDefaultMaxDownloadBytes;
    std::string m_trustedCertificates;
    int m_taskId = 0;
    CLibcurlDownCallback* m_callback = nullptr;
    const std::atomic<bool>* m_stop = nullptr;
    double m_lastReported = 0;
};
