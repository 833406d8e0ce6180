#pragma once

#include "CBrowserProcess.h"
#include "CDevToolsClient.h"
#include "WebViewKit.h"

#include <json/value.h>

#include <QObject>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CWebView;

// The kit of one process: the browser (started with the first page), the
// protocol client, the views and the bound functions. UI thread only.
class CWebViewRuntime {
public:
    // Null before wkeInitializeEx and after wkeShutdown.
    static CWebViewRuntime* Instance();
    static bool Initialize();
    static void Shutdown();

    explicit CWebViewRuntime(std::string browserProgram);
    ~CWebViewRuntime();
    CWebViewRuntime(const CWebViewRuntime&) = delete;
    CWebViewRuntime& operator=(const CWebViewRuntime&) = delete;

    CWebView* CreateView();
    // Makes the view's browser tab, starting the browser first if need be
    // (only a view that is given a page costs a browser); false when the
    // browser cannot start.
    bool OpenPage(CWebView* view);
    // The view is freed on a later loop turn: it may be inside its own callback.
    void DestroyView(CWebView* view);
    bool IsLive(const CWebView* view) const;

    void Send(const std::string& method, const Json::Value& params, const std::string& sessionId = {},
              CDevToolsClient::Reply reply = {});

    void Bind(const std::string& name, jsNativeFunction function);
    const std::map<std::string, jsNativeFunction>& BoundFunctions() const { return m_functions; }
    void AllowBindingHost(const std::string& host);
    // A page called a bound function through its call binding; the function
    // runs on the next loop turn, never inside the pipe's dispatch.
    void OnBoundCall(CWebView& view, int contextId, const std::string& payload);

private:
    bool EnsureBrowser();
    void OnEvent(const std::string& method, const Json::Value& params, const std::string& sessionId);
    void OnBrowserClosed();
    CWebView* ViewOfSession(const std::string& sessionId) const;
    bool IsAllowedOrigin(const std::string& origin) const;

    const std::string m_browserProgram;
    CBrowserProcess m_browser;
    std::unique_ptr<CDevToolsClient> m_client;
    std::vector<std::unique_ptr<CWebView>> m_views;
    std::vector<std::unique_ptr<CWebView>> m_retired;
    std::map<std::string, jsNativeFunction> m_functions;
    std::set<std::string> m_allowedHosts;
    // Owns the queued clean-up, so none runs after the runtime is gone.
    QObject m_queue;
};
