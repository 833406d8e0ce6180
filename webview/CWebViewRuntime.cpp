/*
 * Runs one browser for the views and carries traffic both ways. A view starts as a bare object;
 * opening its page starts the browser if needed, creates a tab and attaches a session, whose id
 * then routes protocol events back to that view. Calls from page scripts are checked against the
 * allowed hosts, unpacked into a jsCallState and handed to the bound function, which reads them
 * through the jsArg family. Work that must not run inside a callback waits as a zero timer on
 * m_queue.
 */
#include "CWebViewRuntime.h"

#include "CWebView.h"
#include "TextCodec.h"
#include "ViewScripts.h"

#include <json/reader.h>

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

// The arguments of one bound call. Both vectors have the same length; where defined[i] is false,
// texts[i] is empty and only keeps the position.
struct jsCallState {
    std::vector<std::wstring> texts;
    std::vector<bool> defined;
};

namespace {

std::unique_ptr<CWebViewRuntime> g_runtime;

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

CWebViewRuntime* CWebViewRuntime::Instance()
{
    return g_runtime.get();
}

bool CWebViewRuntime::Initialize()
{
    if (g_runtime)
        return true;
    std::string program = CBrowserProcess::FindBrowser();
    if (program.empty())
        return false;
    g_runtime = std::make_unique<CWebViewRuntime>(std::move(program));
    return true;
}

void CWebViewRuntime::Shutdown()
{
    g_runtime.reset();
}

CWebViewRuntime::CWebViewRuntime(std::string browserProgram) : m_browserProgram(std::move(browserProgram)) {}

CWebViewRuntime::~CWebViewRuntime()
{
    // The client was built on the browser's channel, so it goes before the process is stopped.
    m_client.reset();
    m_browser.Stop();
}

// A set m_client means the browser has been started. After a failed start it stays null, so the
// next page tries again.
bool CWebViewRuntime::EnsureBrowser()
{
    if (m_client)
        return true;
    if (!m_browser.Start(m_browserProgram)) {
        std::fprintf(stderr, "webview: %s\n", m_browser.Problem().c_str());
        return false;
    }
    if (::geteuid() == 0)
        std::fprintf(stderr, "webview: running as root, the browser runs without its sandbox\n");
    m_client = std::make_unique<CDevToolsClient>(
        m_browser.Channel(),
        [this](const std::string& method, const Json::Value& params, const std::string& sessionId) {
            OnEvent(method, params, sessionId);
        },
        [this] { OnBrowserClosed(); });
    return true;
}

CWebView* CWebViewRuntime::CreateView()
{
    m_views.push_back(std::make_unique<CWebView>(*this));
    return m_views.back().get();
}

bool CWebViewRuntime::OpenPage(CWebView* view)
{
    if (!EnsureBrowser())
        return false;
    Json::Value target;
    target["url"] = "about:blank";
    // Two replies must arrive before the view has its tab, and the view may be destroyed
    // meanwhile. The captured pointer is therefore only compared by IsLive until it is known to be
    // live.
    Send("Target.createTarget", target, {}, [this, view](const Json::Value& result, const Json::Value& error) {
        if (!error.isNull())
            return;
        const std::string targetId = result["targetId"].asString();
        Json::Value attach;
        attach["targetId"] = targetId;
        attach["flatten"] = true;
        Send("Target.attachToTarget", attach, {},
             [this, view, targetId](const Json::Value& attached, const Json::Value&) {
                 if (IsLive(view))
                     return view->Attach(targetId, attached["sessionId"].asString());
                 // DestroyView found no target id on this view and could not close the tab, so it
                 // is closed here.
                 Json::Value close;
                 close["targetId"] = targetId;
                 Send("Target.closeTarget", close);
             });
    });
    // True means only that the tab was asked for; Attach follows when the replies come in.
    return true;
}

void CWebViewRuntime::DestroyView(CWebView* view)
{
    const auto found = std::find_if(m_views.begin(), m_views.end(), [view](const auto& v) { return v.get() == view; });
    if (found == m_views.end())
        return;
    if (!view->TargetId().empty()) {
        Json::Value close;
        close["targetId"] = view->TargetId();
        Send("Target.closeTarget", close);
    }
    // Leaving m_views makes IsLive false at once, while the object itself lives in m_retired until
    // the timer fires.
    m_retired.push_back(std::move(*found));
    m_views.erase(found);
    QTimer::singleShot(0, &m_queue, [this] { m_retired.clear(); });
}

bool CWebViewRuntime::IsLive(const CWebView* view) const
{
    return std::any_of(m_views.begin(), m_views.end(), [view](const auto& v) { return v.get() == view; });
}

void CWebViewRuntime::Send(const std::string& method, const Json::Value& params, const std::string& sessionId,
                           CDevToolsClient::Reply reply)
{
    if (m_client)
        m_client->Send(method, params, sessionId, std::move(reply));
}

CWebView* CWebViewRuntime::ViewOfSession(const std::string& sessionId) const
{
    for (const auto& view : m_views)
        if (view->SessionId() == sessionId)
            return view.get();
    return nullptr;
}

void CWebViewRuntime::OnEvent(const std::string& method, const Json::Value& params, const std::string& sessionId)
{
    // A view that is not attached yet has an empty session id, so an event without a session would
    // otherwise be matched to it.
    if (sessionId.empty())
        return;
    if (CWebView* view = ViewOfSession(sessionId))
        view->OnEvent(method, params);
}

void CWebViewRuntime::OnBrowserClosed()
{
    std::fprintf(stderr, "webview: the browser ended\n");
    // The next page starts a new one; the client goes once it has returned.
    QTimer::singleShot(0, &m_queue, [this] {
        m_client.reset();
        m_browser.Stop();
    });
    // OnBrowserGone may reach callbacks that create or destroy views, which would upset a loop
    // over m_views. The loop walks a copy and asks IsLive again before each call.
    const std::vector<CWebView*> views = [this] {
        std::vector<CWebView*> all;
        for (const auto& view : m_views)
            all.push_back(view.get());
        return all;
    }();
    for (CWebView* view : views)
        if (IsLive(view))
            view->OnBrowserGone();
}

void CWebViewRuntime::Bind(const std::string& name, jsNativeFunction function)
{
    // Second is true only for a new name. Rebinding just swaps the function: the page script sends
    // the name, which is looked up at call time, so pages need no second script.
    const bool added = m_functions.insert_or_assign(name, function).second;
    if (!added)
        return;
    for (const auto& view : m_views)
        view->AddPageScript(BoundFunctionScript(name));
}

void CWebViewRuntime::AllowBindingHost(const std::string& host)
{
    // An empty entry would match an origin with nothing after its "://".
    if (!host.empty())
        m_allowedHosts.insert(Lowered(host));
}

bool CWebViewRuntime::IsAllowedOrigin(const std::string& origin) const
{
    const auto separator = origin.find("://");
    if (separator == std::string::npos)
        return false;
    const std::string scheme = Lowered(origin.substr(0, separator));
    if (scheme != "http" && scheme != "https")
        return false;
    return m_allowedHosts.count(Lowered(origin.substr(separator + 3))) > 0;
}

void CWebViewRuntime::OnBoundCall(CWebView& view, int contextId, const std::string& payload)
{
    const std::string origin = view.OriginOf(contextId);
    Json::Value call;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The payload looks like ["open",["a",null]]. A missing element reads as null and so fails the
    // type tests.
    if (!reader->parse(payload.data(), payload.data() + payload.size(), &call, nullptr) || !call.isArray() ||
        !call[0].isString() || !call[1].isArray())
        return;
    const std::string name = call[0].asString();
    if (!IsAllowedOrigin(origin)) {
        std::fprintf(stderr, "webview: call of %s from %s ignored\n", name.c_str(), origin.c_str());
        return;
    }
    const auto found = m_functions.find(name);
    if (found == m_functions.end())
        return;
    jsCallState state;
    for (const Json::Value& argument : call[1]) {
        // Null arguments keep their place: ["a",null] gives texts {"a",""} and defined
        // {true,false}.
        state.defined.push_back(argument.isString());
        state.texts.push_back(argument.isString() ? WideFromUtf8(argument.asString()) : std::wstring());
    }
    // The function runs on a later loop turn, outside the protocol client's
    // dispatch: it may open a modal box, whose loop reads the pipe again.
    const jsNativeFunction function = found->second;
    // The lambda owns copies of the function and the arguments, so a rebind before the timer fires
    // does not affect this call. The texts die with the lambda, and the function's result is
    // dropped.
    QTimer::singleShot(0, &m_queue, [function, state]() mutable { function(&state); });
}

extern "C" {

jsValue jsArg(jsExecState es, int index)
{
    if (!es || index < 0 || static_cast<size_t>(index) >= es->texts.size() || !es->defined[index])
        return 0;
    // Shifted by one so that 0 stays free for undefined: argument 0 is value 1, which
    // jsToTempStringW turns back into texts[0].
    return index + 1;
}

// Undefined arguments count too.
int jsArgCount(jsExecState es)
{
    return es ? static_cast<int>(es->texts.size()) : 0;
}

const wchar_t* jsToTempStringW(jsExecState es, jsValue value)
{
    // With two arguments, values 1 and 2 are valid; 0, negative values and 3 upwards read as empty
    // text.
    if (!es || value <= 0 || static_cast<size_t>(value) > es->texts.size())
        return L"";
    return es->texts[static_cast<size_t>(value - 1)].c_str();
}

jsValue jsUndefined()
{
    return 0;
}
}
