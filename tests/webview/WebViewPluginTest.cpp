// The plugin against pages of a local server, driven through its entry points
// as the converter drives them, with the browser it finds on this machine.
#include "BrowserProcesses.h"
#include "ChildProcess.h"
#include "EnvironmentScope.h"
#include "LocalHttpServer.h"
#include "MessagePump.h"
#include "TempDir.h"
#include "WebViewKit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <map>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Applies to each wait on its own, not to a whole test.
constexpr int kDeadlineMs = 20000;

// The tests depend on this layout. The button covers x 200 to 320 and y 40 to 80, so a click at
// 260,60 hits its middle; the field covers 200 to 400 and 120 to 150, with its middle at 300,135.
// Moving an element means changing those coordinates and the sampled pixels.
constexpr char kTestPage[] = R"html(<!doctype html>
<html><head><meta charset="utf-8"><title>Pictavo 测试页</title>
<style>
body { margin: 0; background: #00ff00; }
#blue { position: absolute; left: 0; top: 0; width: 100px; height: 100px; background: #0000ff; }
#press { position: absolute; left: 200px; top: 40px; width: 120px; height: 40px; }
#field { position: absolute; left: 200px; top: 120px; width: 200px; height: 30px; }
</style></head>
<body><div id="blue"></div>
<button id="press" onclick="OnState('clicked')">press</button>
<input id="field" oninput="OnState('typed:' + this.value)">
<script>
addEventListener('load', () => { OnZero(); OnOne('你好，世界'); OnThree('一', 'two', '三'); });
addEventListener('resize', () => OnState('size:' + innerWidth + 'x' + innerHeight));
</script></body></html>)html";

// Bound functions carry no user data: what the page sends lands here.
std::vector<std::pair<std::string, std::vector<std::wstring>>> g_calls;

// The name is a template argument, so each bound function gets its own instance that knows which
// name to record.
template <const char* Name>
jsValue Record(jsExecState es)
{
    std::vector<std::wstring> args;
    // Takes as many arguments as the page really passed. Each text is copied into a wstring at
    // once, so nothing here depends on how long the temporary string lives.
    for (int i = 0; i < jsArgCount(es); ++i)
        args.emplace_back(jsToTempStringW(es, jsArg(es, i)));
    g_calls.emplace_back(Name, std::move(args));
    return jsUndefined();
}
// These are named arrays because a string literal cannot be a template argument. The spelling must
// match the calls in the test page.
constexpr char kZero[] = "OnZero";
constexpr char kOne[] = "OnOne";
constexpr char kThree[] = "OnThree";
constexpr char kState[] = "OnState";

struct LoadResult {
    std::wstring url;
    // Stays -1 when no report came, which tells a timeout from success (0) and failure (1).
    int result = -1;
    std::wstring reason;
};

// What one view reported through its callbacks.
struct ViewEvents {
    std::vector<LoadResult> loads;
    std::wstring title;
    std::wstring url;
    int paints = 0;
    std::set<std::thread::id> threads;  // where the callbacks ran

    // The callbacks capture nothing and get this object back through the self pointer. It must
    // therefore stay at the same address and outlive every callback of the view.
    void Attach(wkeWebView view)
    {
        wkeOnLoadingFinish(
            view,
            [](wkeWebView, void* self, const wchar_t* url, int result, const wchar_t* reason) {
                static_cast<ViewEvents*>(self)->loads.push_back({url, result, reason});
                static_cast<ViewEvents*>(self)->threads.insert(std::this_thread::get_id());
            },
            this);
        wkeOnTitleChanged(
            view, [](wkeWebView, void* self, const wchar_t* title) { static_cast<ViewEvents*>(self)->title = title; },
            this);
        wkeOnURLChanged(
            view, [](wkeWebView, void* self, const wchar_t* url) { static_cast<ViewEvents*>(self)->url = url; }, this);
        wkeOnPaintUpdated(
            view,
            [](wkeWebView, void* self, const wkeViewImage*, int, int, int, int) {
                ++static_cast<ViewEvents*>(self)->paints;
                static_cast<ViewEvents*>(self)->threads.insert(std::this_thread::get_id());
            },
            this);
    }
};

// Joins the arguments of all calls with this name, in order of arrival. One OnThree call gives
// three texts, and a call without arguments gives none, so OnZero has to be counted in g_calls
// itself.
std::vector<std::wstring> CallsOf(const std::string& name)
{
    std::vector<std::wstring> texts;
    for (const auto& [called, args] : g_calls)
        if (called == name)
            texts.insert(texts.end(), args.begin(), args.end());
    return texts;
}

// Searches everything recorded since SetUp, so once a state has been seen the answer stays true.
bool HasState(const std::wstring& state)
{
    for (const std::wstring& text : CallsOf(kState))
        if (text == state)
            return true;
    return false;
}

// Rows are stepped in bytes through bytesPerLine, which may exceed width * 4; within the row, x
// counts whole 32-bit pixels.
std::uint32_t PixelAt(const wkeViewImage& image, int x, int y)
{
    const auto* row =
        reinterpret_cast<const unsigned char*>(image.pixels) + static_cast<size_t>(y) * image.bytesPerLine;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// Colours of a rendered page: exact but for rounding in the image codec.
bool IsColour(std::uint32_t argb, std::uint32_t rgb)
{
    // Compares blue, green and red, each with a tolerance of 2, and ignores alpha. 0xFF0100FE
    // passes for 0x0000FF, as red and blue are each off by 1.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((argb >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

// Widens byte by byte, so it is right only for ASCII such as the URLs here; a UTF-8 character of
// several bytes would come apart.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// A port of this machine on which nothing listens (taken from the system, then let go).
int ClosedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address means port 0, which asks the system to pick a free port; getsockname then
    // tells which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

class WebViewPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is global and would otherwise still hold the calls of the test before.
        g_calls.clear();
        server.SetPage("/page", kTestPage);
        // The server has to run before its port can go into the allowed host below.
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(wkeInitializeEx(nullptr)) << "no browser installed";
        wkeAllowBindingHost(Wide("127.0.0.1:" + std::to_string(server.Port())).c_str());
        // The last number is the argument count, matching what the page passes: none, one, three
        // and one.
        jsBindFunction(kZero, Record<kZero>, 0);
        jsBindFunction(kOne, Record<kOne>, 1);
        jsBindFunction(kThree, Record<kThree>, 3);
        jsBindFunction(kState, Record<kState>, 1);
    }
    // Runs before the members are destroyed, so the browser is shut down while the events object
    // its callbacks point to still exists. It also follows a test that has already shut down
    // itself, so a repeated call has to work.
    void TearDown() override { wkeShutdown(); }

    // Callbacks are attached before the resize so that nothing it triggers is missed. All views of
    // a test report into the same events object, so a second view would mix its reports with the
    // first.
    wkeWebView NewView(int width = 800, int height = 600)
    {
        wkeWebView view = wkeCreateWebView();
        events.Attach(view);
        wkeResize(view, width, height);
        return view;
    }
    // Loads url and waits for its report.
    LoadResult Load(wkeWebView view, const std::string& url)
    {
        // Remembering the count keeps a report from an earlier load from ending this wait.
        const size_t before = events.loads.size();
        wkeLoadURLW(view, Wide(url).c_str());
        if (!duikit::PumpMessagesUntil([&] { return events.loads.size() > before; }, kDeadlineMs))
            return {};
        return events.loads.back();
    }
    static bool Until(const std::function<bool()>& done) { return duikit::PumpMessagesUntil(done, kDeadlineMs); }

    LocalHttpServer server;
    ViewEvents events;
};

TEST_F(WebViewPluginTest, ALoadedPageReportsSuccessTitleAndUrlPaintsAndCallsBoundFunctions)
{
    wkeWebView view = NewView();
    ASSERT_NE(view, nullptr);
    const std::string url = server.BaseUrl() + "/page";
    const LoadResult load = Load(view, url);
    EXPECT_EQ(load.result, 0) << "reason: " << std::string(load.reason.begin(), load.reason.end());
    EXPECT_EQ(load.url, Wide(url));
    EXPECT_TRUE(Until([&] { return events.title == L"Pictavo 测试页"; }));
    EXPECT_EQ(events.url, Wide(url));

    // The page calls OnThree last, so once its three texts are here the other two calls should
    // have been recorded as well.
    ASSERT_TRUE(Until([&] { return CallsOf(kThree).size() == 3; }));
    EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(),
                            [](const auto& c) { return c.first == kZero && c.second.empty(); }),
              1);
    EXPECT_EQ(CallsOf(kOne), std::vector<std::wstring>{L"你好，世界"});
    EXPECT_EQ(CallsOf(kThree), (std::vector<std::wstring>{L"一", L"two", L"三"}));

    // The frame that shows the page: blue square at the top-left, green elsewhere.
    const wkeViewImage* image = nullptr;
    // The image is fetched anew on each try because the page is painted some time after the load
    // report. The width is checked before the pixel is read, and the last image is kept for the
    // checks below.
    ASSERT_TRUE(Until([&] {
        image = wkeGetViewDC(view);
        return image && image->width == 800 && IsColour(PixelAt(*image, 50, 50), 0x0000FF);
    })) << "no painted frame of the page";
    EXPECT_EQ(image->height, 600);
    EXPECT_TRUE(IsColour(PixelAt(*image, 150, 50), 0x00FF00));
    EXPECT_TRUE(IsColour(PixelAt(*image, 700, 500), 0x00FF00));
    EXPECT_GT(events.paints, 0);
    // Only the load and paint callbacks record their thread, so this covers those two.
    EXPECT_EQ(events.threads, std::set<std::thread::id>{std::this_thread::get_id()}) << "callbacks off the UI thread";
    wkeDestroyWebView(view);
}

TEST_F(WebViewPluginTest, FailedLoadsReportOneWithTheReason)
{
    wkeWebView view = NewView();
    // In the first two rows the server answers with an error status; in the third no connection
    // comes about. Both kinds must end as result 1 with their own reason.
    const struct {
        std::string url;
        std::wstring reason;
    } rows[] = {
        {server.BaseUrl() + "/page?mode=404", L"HTTP 404"},
        {server.BaseUrl() + "/page?mode=500", L"HTTP 500"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", L"net::ERR_CONNECTION_REFUSED"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        const LoadResult load = Load(view, row.url);
        EXPECT_EQ(load.result, 1);
        EXPECT_EQ(load.reason, row.reason);
    }
    // A good page afterwards still loads: the failures left nothing pending.
    const LoadResult good = Load(view, server.BaseUrl() + "/page");
    EXPECT_EQ(good.result, 0) << std::string(good.reason.begin(), good.reason.end());
    wkeDestroyWebView(view);
}

TEST_F(WebViewPluginTest, ClicksKeysScriptsAndSizeReachThePage)
{
    wkeWebView view = NewView();
    ASSERT_EQ(Load(view, server.BaseUrl() + "/page").result, 0);
    wkeSetFocus(view);

    // 0x201 and 0x202 are the Windows messages WM_LBUTTONDOWN and WM_LBUTTONUP. The page sees a
    // click only after both.
    EXPECT_TRUE(wkeFireMouseEvent(view, 0x201, 260, 60, 0x01));  // left button down on the button
    EXPECT_TRUE(wkeFireMouseEvent(view, 0x202, 260, 60, 0));
    EXPECT_TRUE(Until([] { return HasState(L"clicked"); }));

    wkeFireMouseEvent(view, 0x201, 300, 135, 0x01);  // into the text field
    wkeFireMouseEvent(view, 0x202, 300, 135, 0);
    // One key press per character. The field reports its whole value after each input, so the
    // final text shows that all three arrived in order.
    for (wchar_t c : std::wstring(L"ab中")) {
        EXPECT_TRUE(wkeFireKeyPressEvent(view, static_cast<unsigned>(c), 0, false));
    }
    EXPECT_TRUE(Until([] { return HasState(L"typed:ab中"); }));
    wkeFireKeyDownEvent(view, 0x08, 0, false);  // Backspace
    wkeFireKeyUpEvent(view, 0x08, 0, false);
    EXPECT_TRUE(Until([] { return HasState(L"typed:ab"); }));

    wkeRunJSW(view, L"document.title = '脚本改过了'");
    EXPECT_TRUE(Until([&] { return events.title == L"脚本改过了"; }));

    wkeResize(view, 640, 480);
    EXPECT_TRUE(Until([] { return HasState(L"size:640x480"); }));
    // A second wait, because the page's resize event and the painted frame of the new size arrive
    // independently.
    EXPECT_TRUE(Until([&] {
        const wkeViewImage* image = wkeGetViewDC(view);
        return image && image->width == 640 && image->height == 480;
    }));
    wkeDestroyWebView(view);
}

TEST_F(WebViewPluginTest, BoundFunctionsIgnorePagesOfOtherOrigins)
{
    wkeWebView view = NewView();
    // The same server under another host name is another origin.
    ASSERT_EQ(Load(view, "http://localhost:" + std::to_string(server.Port()) + "/page").result, 0);
    // A page of the allowed origin afterwards: its calls arrive after any of the first page's.
    ASSERT_EQ(Load(view, server.BaseUrl() + "/page").result, 0);
    ASSERT_TRUE(Until([] { return CallsOf(kThree).size() == 3; }));
    // Both loads serve the same page, whose load handler calls OnOne once, so a call let through
    // from localhost would make this 2.
    EXPECT_EQ(CallsOf(kOne).size(), 1u) << "a call from the other origin reached us";
    wkeDestroyWebView(view);
}

TEST_F(WebViewPluginTest, DestroyAndShutdownLeaveNoBrowserProcess)
{
    wkeWebView view = NewView();
    ASSERT_EQ(Load(view, server.BaseUrl() + "/page").result, 0);
    // Taken while the browser runs: after the shutdown its process id is needed to ask about the
    // group.
    const std::vector<pid_t> browsers = BrowserChildren(::getpid());
    ASSERT_EQ(browsers.size(), 1u) << "one browser per process";
    EXPECT_GT(LiveGroupMembers(browsers[0]).size(), 1u) << "the browser runs its helpers in its own group";
    wkeDestroyWebView(view);
    wkeShutdown();
    // There is no waiting here, so wkeShutdown must not return before the processes have ended.
    EXPECT_TRUE(LiveGroupMembers(browsers[0]).empty());
    EXPECT_TRUE(BrowserChildren(::getpid()).empty());
}

TEST_F(WebViewPluginTest, KillingTheHostProcessEndsItsBrowser)
{
    TempDir temp;
    ChildProcess host({PICTAVO_VIEW_HOST, server.BaseUrl() + "/page"}, {}, temp.path() / "host.out");
    ASSERT_TRUE(host.WaitForOutput("browser ", 30s)) << host.Output();
    // The host prints "browser " and then the process id. 8 is the length of that word with its
    // blank, and stoi stops at the first character that is not a digit.
    const pid_t browser = std::stoi(host.Output().substr(host.Output().find("browser ") + 8));
    // Without this check, a wrong id would give an empty group and the test would pass for
    // nothing.
    ASSERT_FALSE(LiveGroupMembers(browser).empty());
    ::kill(host.Pid(), SIGKILL);
    // SIGKILL leaves the host no chance to clean up, so the browser has to end without its help
    // and gets a few seconds for it.
    EXPECT_TRUE(WaitForGroupEnd(browser, 5s)) << "browser processes outlived the killed host";
}

// A plain TEST, because the fixture's SetUp insists on a successful initialisation.
TEST(WebViewPluginWithoutBrowser, InitialisingFailsAndNoViewIsMade)
{
    const EnvironmentScope noBrowser("PICTAVO_WEBVIEW_BROWSER", "/nonexistent/chromium");
    EXPECT_FALSE(wkeInitializeEx(nullptr));
    EXPECT_EQ(wkeCreateWebView(), nullptr);
    wkeShutdown();
}

}  // namespace
