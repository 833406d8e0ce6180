#pragma once

#include "WebViewKit.h"

#include <json/value.h>

#include <QImage>

#include <functional>
#include <string>
#include <vector>

class CWebViewRuntime;

// One off-screen page: a browser tab, made at the first load and driven
// through its protocol session. It
// keeps the latest painted frame, follows the main frame's loads to report
// each once (0 loaded, 1 failed, 2 cancelled), and passes input on. Commands
// given before the tab is attached wait for it. UI thread only.
class CWebView {
public:
    explicit CWebView(CWebViewRuntime& runtime);
    CWebView(const CWebView&) = delete;
    CWebView& operator=(const CWebView&) = delete;

    wkeWebView Handle() { return reinterpret_cast<wkeWebView>(this); }
    static CWebView* From(wkeWebView view) { return reinterpret_cast<CWebView*>(view); }

    void Attach(const std::string& targetId, const std::string& sessionId);
    const std::string& TargetId() const { return m_targetId; }
    const std::string& SessionId() const { return m_sessionId; }
    void OnEvent(const std::string& method, const Json::Value& params);
    // The browser went away: a load still under way has failed.
    void OnBrowserGone();
    // Whether a bound function called from this context may be answered.
    std::string OriginOf(int contextId) const;

    // A callback with the user parameter it is called with.
    template <class Callback>
    struct Listener {
        Callback callback = nullptr;
        void* param = nullptr;
    };
    Listener<wkeTitleChangedCallback> titleChanged;
    Listener<wkeURLChangedCallback> urlChanged;
    Listener<wkeLoadingFinishCallback> loadingFinish;
    Listener<wkeNavigationCallback> navigation;
    Listener<wkePaintUpdatedCallback> paintUpdated;

    void SetUserAgent(const std::string& userAgent);
    void Load(const std::string& url);
    void Reload();
    void RunScript(const std::string& script);
    void Resize(int width, int height);
    void SetFocus(bool focused);
    bool MouseEvent(unsigned int message, int x, int y, unsigned int flags);
    bool ContextMenuEvent(int x, int y, unsigned int flags);
    bool WheelEvent(int x, int y, int delta, unsigned int flags);
    bool KeyEvent(const char* type, unsigned int code, unsigned int flags);
    bool CharEvent(unsigned int charCode, unsigned int flags);
    // A script for every document of the page world, the one shown now included.
    void AddPageScript(const std::string& source);

    const wkeViewImage* Image() const { return m_image.isNull() ? nullptr : &m_imageView; }
    int Cursor() const { return m_cursor; }
    wkeRect Caret() const { return m_caret; }

private:
    struct MainLoad {
        std::string loaderId;
        std::string url;
        int status = 0;
        bool reported = true;
    };

    void Command(const std::string& method, const Json::Value& params = Json::objectValue);
    void Prepare();
    void OnFrame(const Json::Value& params);
    void OnRequestPaused(const Json::Value& params);
    void OnViewState(const std::string& payload);
    void ReportUrl(const std::string& url);
    void ReportTitle(const std::string& title);
    Json::Value Metrics() const;
    static Json::Value ScriptParams(const std::string& source, const std::string& world);
    void BeginLoad(const std::string& loaderId, const std::string& url);
    void FinishLoad(int result, const std::string& reason);
    Json::Value MouseParams(const char* type, int x, int y, unsigned int flags) const;
    int Modifiers() const;

    CWebViewRuntime& m_runtime;
    std::string m_targetId;
    std::string m_sessionId;
    // Commands given before the page's agents are set up, in order.
    std::vector<std::function<void()>> m_waiting;
    bool m_ready = false;
    bool m_opening = false;
    int m_width = 800;
    int m_height = 600;
    QImage m_image;
    wkeViewImage m_imageView{};
    int m_cursor = 0;
    wkeRect m_caret{};
    std::string m_title;
    std::string m_url;
    MainLoad m_load;
    // Counts the loads asked for, so a late answer about an earlier one is known.
    int m_loadSerial = 0;
    int m_nextNavigationType = WKE_NAVIGATION_OTHER;
    int m_clickCount = 1;
    bool m_shiftDown = false;
    bool m_controlDown = false;
    bool m_altDown = false;
    std::vector<std::pair<int, std::string>> m_contextOrigins;
};
