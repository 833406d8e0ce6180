#pragma once

#include "ConfigFile.h"
#include "HttpRequest.h"
#include "HttpResult.h"
#include "LockHelper.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

// The gateway to the online service: fire-and-forget form posts, each on a
// thread of its own whose reply goes to the submitter's sink, and blocking
// GETs (the version query among them) for callers that already run on a
// worker thread. No windows here, so the installer and uninstaller report
// through it as the converter does. One instance per process, never destroyed.
class CHttpMgr {
public:
    static CHttpMgr* Instance();

    CHttpMgr(const CHttpMgr&) = delete;
    CHttpMgr& operator=(const CHttpMgr&) = delete;

    // Returns at once with the request's id (1 for the first request of the
    // process), or -1 when no worker could be started; then no result comes.
    // resultSink gets the result on the worker thread; an empty one drops it.
    // Any thread; the converter posts from its user-interface thread.
    int PostRequest(std::string url, std::string body, HttpResultSink resultSink, int userValue);

    // Process-wide settings of the asynchronous requests, for the programs'
    // start-up before the first request: the time-outs to connect and for the
    // whole transfer (5 s and 60 s unless set), and whether a status other
    // than 200 is logged (it is unless quiet). The installer and uninstaller
    // post one report each and nothing reads the reply, so they wait less
    // and log nothing about it.
    static void SetRequestTimeouts(int connectSeconds, int totalSeconds);
    static void SetQuietFailures(bool quiet);

    // Blocks for up to 30 s to connect and an hour in all: worker threads only.
    // success is true exactly for status 200; reply gets the body in any case.
    static void GetSync(std::string& reply, bool& success, const std::string& url);

    // The version query against the "version_url" setting of configPath.
    // Each output is assigned only when the reply supplies it. Worker threads only.
    void GetMajor(std::wstring& version, std::wstring& packUrl, const std::wstring& configPath = GetConfigPath());

    // Requests whose worker has not finished yet.
    size_t RunningRequestCount();

private:
    CHttpMgr() = default;

    // The worker body: transfers, hands the result on, then drops its own entry.
    static void HttpThreadProc(std::unique_ptr<HttpRequest> request);
    void ForgetRequest(int requestId);

    std::atomic<int> m_nextRequestId{0};
    MyLock::CMutex m_requestLock;  // guards m_runningRequests
    std::map<int, std::thread> m_runningRequests;
};
