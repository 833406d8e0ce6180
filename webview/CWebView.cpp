/*
 * Drives one page of the headless browser and reports back to its owner through callbacks. Calls
 * made before the page is ready wait in m_waiting; Attach stores the session, Prepare sets the
 * page up, and the answer to its last command releases the queue. From then on commands go out
 * through the runtime, while OnEvent turns the browser's events into load results, address and
 * title changes, navigation questions and painted frames. m_load holds the current main-frame
 * load, and its reported flag keeps one load from being reported twice.
 */
#include "CWebView.h"

#include "CWebViewRuntime.h"
#include "TextCodec.h"
#include "ViewScripts.h"

#include <json/reader.h>

#include <QByteArray>

namespace {

// Window-message numbers and key flags the control passes on.
constexpr unsigned int kMouseMove = 0x200;
constexpr unsigned int kLeftDown = 0x201, kLeftUp = 0x202, kLeftDouble = 0x203;
constexpr unsigned int kRightDown = 0x204, kRightUp = 0x205, kRightDouble = 0x206;
constexpr unsigned int kMiddleDown = 0x207, kMiddleUp = 0x208, kMiddleDouble = 0x209;
constexpr unsigned int kLeftButton = 0x01, kRightButton = 0x02, kShift = 0x04, kControl = 0x08, kMiddleButton = 0x10;
constexpr unsigned int kRepeatFlag = 0x4000;
constexpr unsigned int kVkShift = 0x10, kVkControl = 0x11, kVkAlt = 0x12;
// Modifier bits of the protocol's input events.
constexpr int kAltBit = 1, kControlBit = 2, kShiftBit = 8;
constexpr int kMaxFrameSide = 4096;

// Gives the protocol's name for a key that acts without producing text. Other keys yield an empty
// name; the text they type travels separately through CharEvent.
const char* KeyName(unsigned int code)
{
    switch (code) {
    case 0x08:
        return "Backspace";
    case 0x09:
        return "Tab";
    case 0x0D:
        return "Enter";
    case 0x10:
        return "Shift";
    case 0x11:
        return "Control";
    case 0x12:
        return "Alt";
    case 0x1B:
        return "Escape";
    case 0x21:
        return "PageUp";
    case 0x22:
        return "PageDown";
    case 0x23:
        return "End";
    case 0x24:
        return "Home";
    case 0x25:
        return "ArrowLeft";
    case 0x26:
        return "ArrowUp";
    case 0x27:
        return "ArrowRight";
    case 0x28:
        return "ArrowDown";
    case 0x2E:
        return "Delete";
    default:
        return "";
    }
}

int NavigationTypeOf(const std::string& reason)
{
    if (reason == "anchorClick")
        return WKE_NAVIGATION_LINK_CLICK;
    if (reason == "formSubmissionGet" || reason == "formSubmissionPost")
        return WKE_NAVIGATION_FORM_SUBMIT;
    if (reason == "historySameDocument" || reason == "historyDifferentDocument")
        return WKE_NAVIGATION_BACK_FORWARD;
    if (reason == "reload")
        return WKE_NAVIGATION_RELOAD;
    return WKE_NAVIGATION_OTHER;
}

// A navigation refused in OnRequestPaused fails with ERR_BLOCKED_BY_CLIENT, so that error counts
// as a cancelled load and not as a failed one.
bool IsCancellation(const std::string& errorText)
{
    return errorText == "net::ERR_ABORTED" || errorText == "net::ERR_BLOCKED_BY_CLIENT";
}

}  // namespace

CWebView::CWebView(CWebViewRuntime& runtime) : m_runtime(runtime) {}

// Before the page is ready the call is queued with copies of its arguments and replayed in the
// order it was made. Queuing does not open a page; Load does that.
void CWebView::Command(const std::string& method, const Json::Value& params)
{
    if (!m_ready) {
        m_waiting.push_back([this, method, params] { Command(method, params); });
        return;
    }
    m_runtime.Send(method, params, m_sessionId);
}

void CWebView::Attach(const std::string& targetId, const std::string& sessionId)
{
    // The main frame's id equals the target's id in this protocol, which is why the event handlers
    // compare frameId with m_targetId.
    m_targetId = targetId;
    m_sessionId = sessionId;
    Prepare();
}

// The page's own agents answer only once its renderer runs; what the user
// asked for waits until they have all been set up, or their first events
// (the first commit, the first title) would be lost.
void CWebView::Prepare()
{
    const auto command = [this](const std::string& method, const Json::Value& params = Json::objectValue,
                                CDevToolsClient::Reply reply = {}) {
        // Goes straight to the runtime: m_ready is still false here, so Command would queue the
        // set-up behind the very answer that releases the queue.
        m_runtime.Send(method, params, m_sessionId, std::move(reply));
    };
    command("Page.enable");
    Json::Value enabled;
    enabled["enabled"] = true;
    command("Page.setLifecycleEventsEnabled", enabled);
    command("Network.enable");
    command("Runtime.enable");
    // Holds back document requests before they reach the network, so that OnRequestPaused can ask
    // the owner. Documents of subframes match this pattern too.
    Json::Value documents;
    documents["patterns"][0]["urlPattern"] = "*";
    documents["patterns"][0]["resourceType"] = "Document";
    documents["patterns"][0]["requestStage"] = "Request";
    command("Fetch.enable", documents);
    command("Emulation.setFocusEmulationEnabled", enabled);
    // A Resize made before the page existed is applied here, since it has already stored its width
    // and height.
    command("Emulation.setDeviceMetricsOverride", Metrics());
    Json::Value viewState;
    viewState["name"] = kViewStateBinding;
    // Tied to the isolated world in which the watcher script runs, so the page's own scripts do
    // not see this binding. The call binding below names no world, because page scripts have to
    // reach it.
    viewState["executionContextName"] = kViewWorld;
    command("Runtime.addBinding", viewState);
    Json::Value call;
    call["name"] = kCallBinding;
    command("Runtime.addBinding", call);
    command("Page.addScriptToEvaluateOnNewDocument", ScriptParams(ViewWatcherScript(), kViewWorld));
    for (const auto& [name, function] : m_runtime.BoundFunctions())
        command("Page.addScriptToEvaluateOnNewDocument", ScriptParams(BoundFunctionScript(name), {}));
    Json::Value screencast;
    screencast["format"] = "png";
    screencast["maxWidth"] = kMaxFrameSide;
    screencast["maxHeight"] = kMaxFrameSide;
    screencast["everyNthFrame"] = 1;
    command("Page.startScreencast", screencast);
    Json::Value probe;
    probe["expression"] = "0";
    // The runtime is captured on its own because the view may be gone when the answer comes;
    // IsLive must be asked before any member is used.
    command("Runtime.evaluate", probe, [this, runtime = &m_runtime](const Json::Value&, const Json::Value&) {
        if (!runtime->IsLive(this))
            return;
        m_ready = true;
        std::vector<std::function<void()>> waiting;
        // Swapped out first, so that a replayed call which adds to m_waiting cannot invalidate the
        // loop. As m_ready is already true, replayed commands are sent and not queued again.
        waiting.swap(m_waiting);
        for (auto& waitingCommand : waiting)
            waitingCommand();
    });
}

Json::Value CWebView::ScriptParams(const std::string& source, const std::string& world)
{
    Json::Value script;
    script["source"] = source;
    script["runImmediately"] = true;
    // Without a world name the script runs in the page's main world, where the page's own scripts
    // can use what it defines.
    if (!world.empty())
        script["worldName"] = world;
    return script;
}

void CWebView::AddPageScript(const std::string& source)
{
    Command("Page.addScriptToEvaluateOnNewDocument", ScriptParams(source, {}));
    RunScript(source);  // the document shown now gets it too
}

Json::Value CWebView::Metrics() const
{
    Json::Value metrics;
    metrics["width"] = m_width;
    metrics["height"] = m_height;
    // At a scale of 1 a CSS pixel is one image pixel, so an 800 by 600 view gives frames of that
    // size and mouse positions need no conversion.
    metrics["deviceScaleFactor"] = 1;
    metrics["mobile"] = false;
    return metrics;
}

void CWebView::SetUserAgent(const std::string& userAgent)
{
    Json::Value agent;
    agent["userAgent"] = userAgent;
    Command("Emulation.setUserAgentOverride", agent);
}

// Starts a main-frame load and opens the page on first use. A load still under way is first
// reported as cancelled. The end is reported by the answer below when navigation fails at once,
// and otherwise by the network and lifecycle events in OnEvent.
void CWebView::Load(const std::string& url)
{
    if (!m_load.reported)
        FinishLoad(WKE_LOADING_CANCELED, "net::ERR_ABORTED");
    // The loader id stays empty until the request goes out; BeginLoad then fills it in.
    m_load = MainLoad{{}, url, 0, false};
    m_nextNavigationType = WKE_NAVIGATION_OTHER;
    if (!m_ready) {
        // m_opening makes further calls wait for the page already being opened instead of asking
        // for another.
        if (!m_opening && !(m_opening = m_runtime.OpenPage(this)))
            return FinishLoad(WKE_LOADING_FAILED, "no browser");
        m_waiting.push_back([this, url] { Load(url); });
        m_load.reported = true;  // the queued call starts it again
        return;
    }
    Json::Value navigate;
    navigate["url"] = url;
    // Ties the answer to this call. If Load runs for A with serial 1 and then for B with serial 2,
    // a late error for A finds 1 != 2 and cannot end B's load.
    const int serial = ++m_loadSerial;
    m_runtime.Send("Page.navigate", navigate, m_sessionId,
                   [this, serial, runtime = &m_runtime](const Json::Value& result, const Json::Value& error) {
                       if (!runtime->IsLive(this) || serial != m_loadSerial || m_load.reported)
                           return;
                       // A navigation that fails carries errorText in its result, while a rejected
                       // command carries an error object instead; both end up in failure.
                       std::string failure = result["errorText"].asString();
                       if (failure.empty() && !error.isNull())
                           failure = error["message"].asString();
                       // Success here means only that the navigation was accepted; the load event
                       // finishes it.
                       if (failure.empty())
                           return;
                       FinishLoad(IsCancellation(failure) ? WKE_LOADING_CANCELED : WKE_LOADING_FAILED, failure);
                   });
}

void CWebView::Reload()
{
    // Kept until OnRequestPaused passes it to the navigation callback.
    m_nextNavigationType = WKE_NAVIGATION_RELOAD;
    Json::Value reload;
    reload["ignoreCache"] = true;
    Command("Page.reload", reload);
}

void CWebView::RunScript(const std::string& script)
{
    Json::Value evaluate;
    evaluate["expression"] = script;
    // Lets the script do what browsers allow only after a user action.
    evaluate["userGesture"] = true;
    Command("Runtime.evaluate", evaluate);
}

void CWebView::Resize(int width, int height)
{
    // An empty size, such as that of a collapsed window, is ignored and the last usable one stays
    // in force.
    if (width <= 0 || height <= 0)
        return;
    m_width = width;
    m_height = height;
    if (m_ready)
        Command("Emulation.setDeviceMetricsOverride", Metrics());  // else the page is made at this size
}

void CWebView::SetFocus(bool focused)
{
    Json::Value enabled;
    enabled["enabled"] = focused;
    Command("Emulation.setFocusEmulationEnabled", enabled);
}

// Builds the modifier mask from the key state that KeyEvent tracks. Control and Shift held
// together give 2 | 8 = 10.
int CWebView::Modifiers() const
{
    return (m_altDown ? kAltBit : 0) | (m_controlDown ? kControlBit : 0) | (m_shiftDown ? kShiftBit : 0);
}

// Shift and Control come from the message's flags, but these have no bit for Alt, so Alt comes
// from the tracked key state. Flags of 0x05, the left button with Shift, give modifiers 8, buttons
// 1 and button "left".
Json::Value CWebView::MouseParams(const char* type, int x, int y, unsigned int flags) const
{
    Json::Value event;
    event["type"] = type;
    event["x"] = x;
    event["y"] = y;
    event["modifiers"] =
        (flags & kShift ? kShiftBit : 0) | (flags & kControl ? kControlBit : 0) | (m_altDown ? kAltBit : 0);
    event["buttons"] = (flags & kLeftButton ? 1 : 0) | (flags & kRightButton ? 2 : 0) | (flags & kMiddleButton ? 4 : 0);
    event["button"] = flags & kLeftButton     ? "left"
                      : flags & kRightButton  ? "right"
                      : flags & kMiddleButton ? "middle"
                                              : "none";
    return event;
}

// Translates a window message into a protocol mouse event. Input is not queued: before the page is
// ready, or for a message not listed here, it is dropped and the result is false.
bool CWebView::MouseEvent(unsigned int message, int x, int y, unsigned int flags)
{
    if (!m_ready)
        return false;
    Json::Value event;
    const auto press = [&](const char* button, int clicks) {
        event = MouseParams("mousePressed", x, y, flags);
        event["button"] = button;
        // The count is kept for the release that follows. A double click arrives as down, up,
        // double, up and is sent with counts 1, 1, 2, 2.
        event["clickCount"] = m_clickCount = clicks;
    };
    const auto release = [&](const char* button) {
        event = MouseParams("mouseReleased", x, y, flags);
        // Named explicitly, because the flags of a release no longer need to contain the button
        // that went up; MouseParams alone could then say "none".
        event["button"] = button;
        event["clickCount"] = m_clickCount;
    };
    switch (message) {
    case kMouseMove:
        event = MouseParams("mouseMoved", x, y, flags);
        break;
    case kLeftDown:
        press("left", 1);
        break;
    case kLeftDouble:
        press("left", 2);
        break;
    case kLeftUp:
        release("left");
        break;
    case kRightDown:
        press("right", 1);
        break;
    case kRightDouble:
        press("right", 2);
        break;
    case kRightUp:
        release("right");
        break;
    case kMiddleDown:
        press("middle", 1);
        break;
    case kMiddleDouble:
        press("middle", 2);
        break;
    case kMiddleUp:
        release("middle");
        break;
    default:
        return false;
    }
    m_runtime.Send("Input.dispatchMouseEvent", event, m_sessionId);
    return true;
}

bool CWebView::ContextMenuEvent(int x, int y, unsigned int flags)
{
    if (x < 0 || y < 0)
        x = y = 0;  // from the menu key: the page's corner
    // A context menu request is replayed as a right click: the button is set in the flags for the
    // press and cleared for the release. If the press is not taken, no release is sent.
    return MouseEvent(kRightDown, x, y, flags | kRightButton) && MouseEvent(kRightUp, x, y, flags & ~kRightButton);
}

bool CWebView::WheelEvent(int x, int y, int delta, unsigned int flags)
{
    if (!m_ready)
        return false;
    Json::Value event = MouseParams("mouseWheel", x, y, flags);
    event["deltaX"] = 0;
    // The amount is passed on unscaled, so a delta of 120 becomes a deltaY of -120.
    event["deltaY"] = -delta;  // a positive delta turns the wheel away from the user: up the page
    m_runtime.Send("Input.dispatchMouseEvent", event, m_sessionId);
    return true;
}

bool CWebView::KeyEvent(const char* type, unsigned int code, unsigned int flags)
{
    // The modifier state is updated even while the page is not ready, so a key already held counts
    // once input is accepted. It also precedes Modifiers() below: pressing Shift sends 8, and
    // releasing it sends 0 if nothing else is held.
    const bool down = std::string(type) != "keyUp";
    if (code == kVkShift)
        m_shiftDown = down;
    if (code == kVkControl)
        m_controlDown = down;
    if (code == kVkAlt)
        m_altDown = down;
    if (!m_ready)
        return false;
    Json::Value event;
    event["type"] = type;
    event["windowsVirtualKeyCode"] = code;
    event["nativeVirtualKeyCode"] = code;
    event["key"] = KeyName(code);
    event["modifiers"] = Modifiers();
    event["autoRepeat"] = (flags & kRepeatFlag) != 0;
    m_runtime.Send("Input.dispatchKeyEvent", event, m_sessionId);
    return true;
}

bool CWebView::CharEvent(unsigned int charCode, unsigned int flags)
{
    if (!m_ready)
        return false;
    // Control characters other than Enter act through their key-down already.
    if (charCode < 0x20 && charCode != 0x0D)
        return true;
    const wchar_t text[2] = {static_cast<wchar_t>(charCode), 0};
    Json::Value event;
    event["type"] = "char";
    event["text"] = Utf8FromWide(text);
    event["unmodifiedText"] = event["text"];
    event["modifiers"] = Modifiers();
    event["autoRepeat"] = (flags & kRepeatFlag) != 0;
    m_runtime.Send("Input.dispatchKeyEvent", event, m_sessionId);
    return true;
}

// Looks up the origin recorded when the script context was created; an unknown or destroyed
// context gives an empty string.
std::string CWebView::OriginOf(int contextId) const
{
    for (const auto& [id, origin] : m_contextOrigins)
        if (id == contextId)
            return origin;
    return {};
}

// Sorts the browser's events by name. Events that match no branch, or belong to a load that is
// over or replaced, change nothing.
void CWebView::OnEvent(const std::string& method, const Json::Value& params)
{
    if (method == "Page.screencastFrame")
        return OnFrame(params);
    if (method == "Fetch.requestPaused")
        return OnRequestPaused(params);
    if (method == "Runtime.executionContextCreated") {
        m_contextOrigins.emplace_back(params["context"]["id"].asInt(), params["context"]["origin"].asString());
        return;
    }
    if (method == "Runtime.executionContextDestroyed") {
        std::erase_if(m_contextOrigins, [&](const auto& c) { return c.first == params["executionContextId"].asInt(); });
        return;
    }
    // Ids of cleared contexts must not linger, or OriginOf could go on answering for a document
    // that is gone.
    if (method == "Runtime.executionContextsCleared")
        return m_contextOrigins.clear();
    if (method == "Runtime.bindingCalled") {
        const std::string name = params["name"].asString();
        if (name == kViewStateBinding)
            return OnViewState(params["payload"].asString());
        if (name == kCallBinding)
            return m_runtime.OnBoundCall(*this, params["executionContextId"].asInt(), params["payload"].asString());
        return;
    }
    if (method == "Page.frameRequestedNavigation") {
        // The reason is announced before the document request is paused, so it is stored for
        // OnRequestPaused to use.
        if (params["frameId"].asString() == m_targetId)
            m_nextNavigationType = NavigationTypeOf(params["reason"].asString());
        return;
    }
    const bool mainFrame = params["frameId"].asString() == m_targetId;
    // The request for a document has the same id as its loader, whereas resources loaded by that
    // document have ids of their own.
    if (method == "Network.requestWillBeSent" && mainFrame && params["type"].asString() == "Document" &&
        params["requestId"].asString() == params["loaderId"].asString()) {
        return BeginLoad(params["loaderId"].asString(), params["request"]["url"].asString());
    }
    if (method == "Network.responseReceived" && params["requestId"].asString() == m_load.loaderId && !m_load.reported) {
        // Kept until the load event, because a page with an error status still loads to its end.
        m_load.status = params["response"]["status"].asInt();
        return;
    }
    if (method == "Network.loadingFailed" && params["requestId"].asString() == m_load.loaderId && !m_load.reported) {
        const std::string failure = params["errorText"].asString();
        const bool cancelled = params["canceled"].asBool() || IsCancellation(failure);
        return FinishLoad(cancelled ? WKE_LOADING_CANCELED : WKE_LOADING_FAILED, failure);
    }
    if (method == "Page.lifecycleEvent" && mainFrame && params["name"].asString() == "load" &&
        params["loaderId"].asString() == m_load.loaderId && !m_load.reported) {
        // A 404 page fires its load event like any other, so the status decides: it is reported as
        // failed with "HTTP 404". A status of 0, when no response was recorded, counts as success.
        if (m_load.status >= 400)
            return FinishLoad(WKE_LOADING_FAILED, "HTTP " + std::to_string(m_load.status));
        return FinishLoad(WKE_LOADING_SUCCEEDED, {});
    }
    // A frame without a parent is the main one. For an error page, unreachableUrl holds the
    // address that was asked for. The fragment comes apart from the address and is joined on
    // again.
    if (method == "Page.frameNavigated" && !params["frame"].isMember("parentId")) {
        const Json::Value& frame = params["frame"];
        return ReportUrl(frame.isMember("unreachableUrl") ? frame["unreachableUrl"].asString()
                                                          : frame["url"].asString() + frame["urlFragment"].asString());
    }
    // Changes of fragment or history state alter the address without a new document, so they do
    // not touch m_load.
    if (method == "Page.navigatedWithinDocument" && mainFrame)
        return ReportUrl(params["url"].asString());
}

// Takes over the load the browser has just begun. The same loader id again means a redirect, and
// an empty one means that Load is still waiting for its request. If a link is followed while
// another document loads, that older load is reported as cancelled before it is replaced.
void CWebView::BeginLoad(const std::string& loaderId, const std::string& url)
{
    if (loaderId == m_load.loaderId) {
        m_load.url = url;  // a redirect of the same load
        return;
    }
    // A load we started and have not seen go out yet becomes this one.
    if (!m_load.reported && !m_load.loaderId.empty())
        FinishLoad(WKE_LOADING_CANCELED, "net::ERR_ABORTED");
    m_load = MainLoad{loaderId, url, 0, false};
}

void CWebView::FinishLoad(int result, const std::string& reason)
{
    // Set before the callback, so a Load made from inside it does not report this load again as
    // cancelled.
    m_load.reported = true;
    if (!loadingFinish.callback)
        return;
    // The callback gets pointers into these local strings, which are valid only until it returns.
    const std::wstring url = WideFromUtf8(m_load.url);
    const std::wstring why = WideFromUtf8(reason);
    loadingFinish.callback(Handle(), loadingFinish.param, url.c_str(), result, why.c_str());
}

void CWebView::ReportUrl(const std::string& url)
{
    if (url == m_url)
        return;
    // Stored before the callback, so the owner already finds the new address in place. Repeats of
    // the same address were dropped above, as two different events can report one change.
    m_url = url;
    if (!urlChanged.callback)
        return;
    const std::wstring text = WideFromUtf8(url);
    urlChanged.callback(Handle(), urlChanged.param, text.c_str());
}

void CWebView::ReportTitle(const std::string& title)
{
    if (title == m_title)
        return;
    m_title = title;
    if (!titleChanged.callback)
        return;
    const std::wstring text = WideFromUtf8(title);
    titleChanged.callback(Handle(), titleChanged.param, text.c_str());
}

// Puts the view back to its state before a page was opened. This happens before the load is
// reported as failed, so that a Load from the callback can open a new page.
void CWebView::OnBrowserGone()
{
    m_ready = false;
    m_opening = false;
    m_sessionId.clear();
    m_waiting.clear();
    if (!m_load.reported)
        FinishLoad(WKE_LOADING_FAILED, "the browser ended");
}

// Answers a held document request, which would otherwise stay paused. The owner is asked about the
// main frame only; subframes, and views without a navigation callback, go ahead.
void CWebView::OnRequestPaused(const Json::Value& params)
{
    Json::Value answer;
    answer["requestId"] = params["requestId"];
    bool proceed = true;
    if (params["frameId"].asString() == m_targetId && navigation.callback) {
        const int type = m_nextNavigationType;
        // Used up before the callback runs, so a later request does not inherit the type and a
        // navigation started from the callback can set its own.
        m_nextNavigationType = WKE_NAVIGATION_OTHER;
        const std::wstring url = WideFromUtf8(params["request"]["url"].asString());
        proceed = navigation.callback(Handle(), navigation.param, type, url.c_str());
    }
    // The browser then ends the request with net::ERR_BLOCKED_BY_CLIENT, which IsCancellation
    // recognises.
    if (!proceed)
        answer["errorReason"] = "BlockedByClient";
    m_runtime.Send(proceed ? "Fetch.continueRequest" : "Fetch.failRequest", answer, m_sessionId);
}

void CWebView::OnFrame(const Json::Value& params)
{
    // Acknowledged before decoding, so a frame that cannot be read does not hold up the
    // screencast: the browser waits for acknowledgements before sending more. The sessionId inside
    // params is the frame's number, not the session of this view.
    Json::Value ack;
    ack["sessionId"] = params["sessionId"];
    m_runtime.Send("Page.screencastFrameAck", ack, m_sessionId);
    const std::string data = params["data"].asString();
    QImage frame =
        QImage::fromData(QByteArray::fromBase64(QByteArray(data.data(), static_cast<qsizetype>(data.size()))), "PNG");
    if (frame.isNull())
        return;
    // The fixed format gives 32 bits per pixel, as the view's pointer type needs. m_imageView
    // points into m_image, so it must be refreshed whenever the image is replaced, and a pointer
    // from an earlier frame is no longer valid.
    m_image = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_imageView = wkeViewImage{m_image.width(), m_image.height(), static_cast<int>(m_image.bytesPerLine()),
                               reinterpret_cast<const std::uint32_t*>(m_image.constBits())};
    // A screencast frame shows the whole view, so all of it is reported as changed.
    if (paintUpdated.callback)
        paintUpdated.callback(Handle(), paintUpdated.param, &m_imageView, 0, 0, m_image.width(), m_image.height());
}

// Takes the state sent by the watcher script. The fields are independent: one that is absent or of
// the wrong type leaves its old value in place, and a payload that is not a JSON object is
// ignored.
void CWebView::OnViewState(const std::string& payload)
{
    Json::Value state;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(payload.data(), payload.data() + payload.size(), &state, nullptr) || !state.isObject())
        return;
    if (state["cursor"].isInt())
        m_cursor = state["cursor"].asInt();
    if (state["title"].isString())
        ReportTitle(state["title"].asString());
    const Json::Value& caret = state["caret"];
    if (caret.isArray() && caret.size() == 4)
        m_caret = wkeRect{caret[0].asInt(), caret[1].asInt(), caret[2].asInt(), caret[3].asInt()};
}
