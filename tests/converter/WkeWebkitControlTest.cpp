// The web view control over a stand-in kit that records what the control
// asks of it, in a real window of the window kit.
#include "LayoutHost.h"

#include "CPixelImage.h"
#include "CWkeWebkitUI.h"
#include "InputSimulation.h"
#include "KitConstants.h"
#include "MessageApi.h"
#include "MessagePump.h"
#include "WindowApi.h"
#include "WkeApi.h"
#include "controls/CContainerUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace duikit;

namespace {

// The top byte is alpha and the lowest is blue, so this is opaque blue in the layout
// CPixelImage::At is compared in.
constexpr std::uint32_t kPageBlue = 0xFF0000FFu;

// What the control did with the kit: one line per call, plus a page image.
struct StandInKit {
    std::vector<std::string> calls;
    std::vector<std::uint32_t> pixels;
    // Points into pixels, so the two must change together, as Paint does.
    wkeViewImage image{};
    int cursor = 0;
    wkePaintUpdatedCallback paintUpdated = nullptr;
    void* paintParam = nullptr;
    wkeLoadingFinishCallback loadingFinish = nullptr;
    void* loadingParam = nullptr;

    // Refills the buffer and describes it anew. A row takes width * 4 bytes, one 32-bit value per
    // pixel, so a 100 x 60 page has a stride of 400.
    void Paint(int width, int height)
    {
        pixels.assign(static_cast<size_t>(width) * height, kPageBlue);
        image = wkeViewImage{width, height, width * 4, pixels.data()};
    }
};

// The table's entries are lambdas without captures, so this pointer is their way to the current
// test's record. It must be set whenever the control may call the kit.
StandInKit* g_kit = nullptr;
wkeWebView const kView = reinterpret_cast<wkeWebView>(0x1234);

void Record(std::string call)
{
    g_kit->calls.push_back(std::move(call));
}

WkeApi StandInApi()
{
    WkeApi api;
    api.wkeCreateWebView = [] {
        Record("create");
        return kView;
    };
    api.wkeDestroyWebView = [](wkeWebView) { Record("destroy"); };
    // Narrows character by character, which keeps the text intact because the agent string is
    // plain ASCII.
    api.wkeSetUserAgent = [](wkeWebView, const wchar_t* agent) {
        Record("agent " + std::string(agent, agent + wcslen(agent)));
    };
    api.wkeOnTitleChanged = [](wkeWebView, wkeTitleChangedCallback, void*) {};
    api.wkeOnURLChanged = [](wkeWebView, wkeURLChangedCallback, void*) {};
    api.wkeOnNavigation = [](wkeWebView, wkeNavigationCallback, void*) {};
    api.wkeOnLoadingFinish = [](wkeWebView, wkeLoadingFinishCallback callback, void* param) {
        g_kit->loadingFinish = callback;
        g_kit->loadingParam = param;
    };
    api.wkeOnPaintUpdated = [](wkeWebView, wkePaintUpdatedCallback callback, void* param) {
        g_kit->paintUpdated = callback;
        g_kit->paintParam = param;
    };
    api.wkeResize = [](wkeWebView, int w, int h) { Record("resize " + std::to_string(w) + "x" + std::to_string(h)); };
    // Gives null until Paint has run, which stands for a page that has no picture yet.
    api.wkeGetViewDC = [](wkeWebView) -> const wkeViewImage* {
        return g_kit->pixels.empty() ? nullptr : &g_kit->image;
    };
    api.wkeGetCursorInfoType = [](wkeWebView) { return g_kit->cursor; };
    api.wkeSetFocus = [](wkeWebView) { Record("focus"); };
    api.wkeKillFocus = [](wkeWebView) { Record("blur"); };
    // Moves are left out, so a line starting with "mouse" means a button message. The line holds
    // the message number, the position and the flags, as in "mouse 513 10,10 1".
    api.wkeFireMouseEvent = [](wkeWebView, unsigned m, int x, int y, unsigned f) {
        if (m != WM_MOUSEMOVE)
            Record("mouse " + std::to_string(m) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                   std::to_string(f));
        return true;
    };
    api.wkeFireMouseWheelEvent = [](wkeWebView, int x, int y, int delta, unsigned) {
        Record("wheel " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(delta));
        return true;
    };
    api.wkeFireKeyDownEvent = [](wkeWebView, unsigned code, unsigned, bool) {
        Record("keydown " + std::to_string(code));
        return true;
    };
    api.wkeFireKeyUpEvent = [](wkeWebView, unsigned code, unsigned, bool) {
        Record("keyup " + std::to_string(code));
        return true;
    };
    api.wkeFireKeyPressEvent = [](wkeWebView, unsigned code, unsigned, bool) {
        Record("char " + std::to_string(code));
        return true;
    };
    return api;
}

class WebkitFactory : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(std::wstring_view tag) override
    {
        return tag == L"wkeWebkit" ? new CWkeWebkitUI : nullptr;
    }
};

// A white 200 x 100 window with the page control at (50,20)-(150,80) and a
// button beside it that can take the focus.
class WebkitControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record and the table are in place before any window opens, because the control makes
        // its view from whatever table is published then.
        g_kit = &kit;
        SetWkeApi(&api);
        host.callback = &factory;
    }
    void TearDown() override
    {
        if (hwnd)
            DestroyWindow(hwnd);
        PumpPendingMessages();
        SetWkeApi(nullptr);
        g_kit = nullptr;
    }
    CWkeWebkitUI* Open(const std::wstring& attributes = L"")
    {
        hwnd = host.Open(L"<Window size=\"200,100\"><Container bkcolor=\"#FFFFFFFF\">"
                         L"<wkeWebkit name=\"c\" float=\"true\" pos=\"50,20,150,80\" " +
                             attributes +
                             L"/>"
                             L"<Button name=\"b\" float=\"true\" pos=\"0,0,40,20\"/></Container></Window>",
                         200, 100);
        host.pm.UpdateLayout();
        // The interface name has a capital K, "wkeWebKit", while the tag in the markup is
        // "wkeWebkit". A factory miss would leave no such control to find.
        return static_cast<CWkeWebkitUI*>(host.Find(L"c")->GetInterface(L"wkeWebKit"));
    }
    // Looks through the whole record, so it proves neither the order of calls nor how often one
    // was made.
    bool Called(const std::string& call) const
    {
        return std::find(kit.calls.begin(), kit.calls.end(), call) != kit.calls.end();
    }

    StandInKit kit;
    // SetUp publishes the address of this member, so it has to live until TearDown withdraws it.
    WkeApi api = StandInApi();
    WebkitFactory factory;
    LayoutHost host;
    HWND hwnd = nullptr;
};

TEST_F(WebkitControlTest, MakesItsViewWithTheUserAgentKeepsItsSizeAndDestroysIt)
{
    CWkeWebkitUI* control = Open();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetView(), kView);
    EXPECT_TRUE(Called("agent Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/69.0.2228.0 Safari/537.36"));
    // The size comes from the position in the markup: 150 - 50 = 100 wide and 80 - 20 = 60 high.
    // The move below gives 190 - 10 = 180 by 90 - 10 = 80.
    EXPECT_TRUE(Called("resize 100x60"));
    control->SetPos(RECT{10, 10, 190, 90});
    EXPECT_TRUE(Called("resize 180x80"));
    static_cast<CContainerUI*>(control->GetParent())->Remove(control);
    // Lets work that the removal left in the message queue run before the destroy call is looked
    // for.
    PumpPendingMessages();
    EXPECT_TRUE(Called("destroy"));
}

TEST_F(WebkitControlTest, PaintsThePageOpaqueOrBlendedByItsAlpha)
{
    const struct {
        const wchar_t* attributes;
        std::uint32_t expected;
    } rows[] = {
        {L"", kPageBlue},
        {L"alpha=\"255\"", kPageBlue},
        {L"alpha=\"128\"", 0xFF7F7FFFu},  // half the page over the white window, give or take rounding
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << std::string(row.attributes, row.attributes + wcslen(row.attributes)));
        CWkeWebkitUI* control = Open(row.attributes);
        // The picture must exist before the callback announces it. The callback and its parameter
        // are those the control registered in this round's Open.
        kit.Paint(100, 60);
        kit.paintUpdated(kView, kit.paintParam, &kit.image, 0, 0, 100, 60);
        const CPixelImage shot = CPixelImage::FromWindow(hwnd);
        // The shifts pick blue, green and red; alpha is not compared. At alpha 128 white keeps
        // 127/255 of its weight, so red and green become 127, or 0x7F, while blue is 255 in both
        // layers.
        for (const auto channel : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((shot.At(100, 50) >> channel) & 0xFF),
                        static_cast<int>((row.expected >> channel) & 0xFF), 1);
        EXPECT_EQ(shot.At(20, 50), 0xFFFFFFFFu) << "nothing outside the control";
        EXPECT_EQ(control->GetAlpha(), row.expected == kPageBlue ? 255 : 128);
        // Each row opens a window of its own. Clearing hwnd keeps TearDown from destroying the
        // last one a second time.
        DestroyWindow(hwnd);
        hwnd = nullptr;
        PumpPendingMessages();
    }
}

TEST_F(WebkitControlTest, ForwardsInputInsideItselfOnlyAndKeysOnlyWithFocus)
{
    CWkeWebkitUI* control = Open();
    SendMessage(hwnd, WM_KEYDOWN, 'A', 1);
    EXPECT_FALSE(Called("keydown 65")) << "a key without focus stays with the window";

    ASSERT_TRUE(SimulateClick(hwnd, POINT{20, 10}));  // the button beside the page
    EXPECT_FALSE(control->IsFocused());
    // rfind with position 0 is a test for the prefix, so a button message of either kind would be
    // counted.
    EXPECT_EQ(std::count_if(kit.calls.begin(), kit.calls.end(),
                            [](const std::string& c) { return c.rfind("mouse", 0) == 0; }),
              0);

    ASSERT_TRUE(SimulateClick(hwnd, POINT{60, 30}));
    EXPECT_TRUE(control->IsFocused());
    EXPECT_TRUE(Called("focus"));
    // The click at (60,30) less the control's corner (50,20) gives 10,10. Message 513 is
    // WM_LBUTTONDOWN with MK_LBUTTON set, and 514 is the release, where no button is held.
    EXPECT_TRUE(Called("mouse 513 10,10 1")) << "left button down at the page's own coordinates";
    EXPECT_TRUE(Called("mouse 514 10,10 0"));

    SendMessage(hwnd, WM_KEYDOWN, 'A', 1);
    // The character is U+4E2D, which is 20013 in decimal, so a code above one byte must come
    // through whole.
    SendMessage(hwnd, WM_CHAR, L'中', 1);
    SendMessage(hwnd, WM_KEYUP, 'A', 1);
    EXPECT_TRUE(Called("keydown 65"));
    EXPECT_TRUE(Called("char 20013"));
    EXPECT_TRUE(Called("keyup 65"));

    POINT screen{100, 50};
    ClientToScreen(hwnd, &screen);
    // The wheel delta sits in the high word. Going through uint16_t turns -120 into 0xFF88 and
    // keeps sign bits out of the rest of WPARAM. Unlike button messages, this one carries screen
    // coordinates, hence the conversion above; client (100,50) then becomes (50,30) in the page.
    SendMessage(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::uint16_t>(-120)) << 16,
                MAKELPARAM(screen.x, screen.y));
    EXPECT_TRUE(Called("wheel 50,30 -120")) << "screen position made relative to the page";

    ASSERT_TRUE(SimulateClick(hwnd, POINT{20, 10}));
    EXPECT_TRUE(Called("blur"));
}

TEST_F(WebkitControlTest, ShowsTheCursorThePageAsksFor)
{
    // The last two rows both expect the arrow: 0 as a code of its own and 42 as one that has no
    // cursor assigned.
    const struct {
        int code;
        int cursor;
    } rows[] = {{3, IDC_IBEAM},    {2, IDC_HAND},  {13, IDC_SIZEWE}, {11, IDC_SIZENWSE},
                {17, IDC_SIZEALL}, {0, IDC_ARROW}, {42, IDC_ARROW}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(CWkeWebkitUI::CursorForKitCode(row.code), row.cursor);
    }
}

TEST_F(WebkitControlTest, WithoutAKitItIsAPlainControl)
{
    // Withdrawn before Open, so the control finds no kit when it would make its view. The click
    // and the background check then show that it still works as an ordinary control.
    SetWkeApi(nullptr);
    CWkeWebkitUI* control = Open(L"bkcolor=\"#FFFF0000\"");
    EXPECT_EQ(control->GetView(), nullptr);
    ASSERT_TRUE(SimulateClick(hwnd, POINT{60, 30}));
    EXPECT_TRUE(kit.calls.empty());
    EXPECT_EQ(CPixelImage::FromWindow(hwnd).At(100, 50), 0xFFFF0000u);
}

}  // namespace
