// Signing in on the main window: the sign-in data a page hands over, the title
// bar, the saved key, the account picture and the message box; the user
// center; and, with the real web-view kit, what a page may call.
#include "CMsgBoxDlg.h"
#include "CMyCenterDlg.h"
#include "CWebViewKit.h"
#include "CWkeWebkitUI.h"
#include "ConfigFile.h"
#include "ConverterMessages.h"
#include "LocalHttpServer.h"
#include "MainWindowFixture.h"
#include "ProbeWindow.h"
#include "ProductKey.h"
#include "Profile.h"
#include "SignInData.h"
#include "StringUtils.h"
#include "WkeApi.h"

#include "Base64.h"
#include "InputSimulation.h"
#include "KitGeometry.h"
#include "controls/CTabLayoutUI.h"
#include "detail/CWindowTable.h"

#include <gtest/gtest.h>

namespace {

using namespace duikit;
namespace fs = std::filesystem;

constexpr int kWaitMs = 20000;
constexpr wchar_t kAbnormal[] = L"登录信息异常";
// Written before each data case, so a case that expects this value back shows that refused data
// left the stored key alone. It does not contain "K-", the text the test later looks for in the
// config.
constexpr wchar_t kOldKey[] = L"OLD-KEY";

// Encodes the raw bytes, so a UTF-8 name such as 张三 goes in unchanged. The Base64 text is plain
// ASCII, which widening cannot alter.
std::wstring Encoded(const std::string& bytes)
{
    return AnsiToWide(Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// The main window with a local service, and a hand that answers every message
// box over it with "确定" and notes what it said.
class SignInWindowTest : public MainWindowTest {
protected:
    // The order matters: the local service runs first, the kit's quit state is cleared next, and
    // then the base class creates the window. The closer comes last because its timer looks for
    // boxes owned by hwnd.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        // A main window destroyed before leaves the kit quitting, which would
        // end a message box's loop at once: quit for sure, then let a loop end.
        PumpPendingMessages();
        PostQuitMessage(0);
        PumpPendingMessages();
        CPaintManagerUI::MessageLoop();
        MainWindowTest::SetUp();
        // A message box runs a loop of its own, and the test body stays inside SendMessage until
        // that loop ends. The box loop still dispatches this window's timer, so the click comes
        // from there.
        boxCloser.Create(nullptr, L"box closer", WS_POPUP, 0, 0, 0, 10, 10);
        boxCloser.onMessage = [this](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg == WM_TIMER)
                CloseBoxes();
            return std::nullopt;
        };
        SetTimer(boxCloser, 1, 20);
    }
    // The closer goes before the main window, because the base class still pumps messages after
    // destroying hwnd and a late tick would then look up boxes of a dead window.
    void TearDown() override
    {
        if (IsWindow(boxCloser))
            DestroyWindow(boxCloser);
        MainWindowTest::TearDown();
    }
    // Runs on each timer tick. The user center is owned by the main window too, so the cast picks
    // out message boxes and leaves other windows alone; a hidden box is neither noted nor clicked.
    void CloseBoxes()
    {
        for (HWND owned : GetOwnedWindows(hwnd)) {
            auto* box = dynamic_cast<CMsgBoxDlg*>(detail::CWindowTable::Instance().Window(owned));
            if (!box || !IsWindowVisible(owned))
                continue;
            // Read before the click, since the click ends the box and may take its label away.
            boxTexts.push_back(box->GetPaintManager().FindControl(L"msgLabel")->GetText());
            SimulateClickOn(owned, L"btnSingleOk");
        }
    }
    // Index of the page in front: the tests expect 1 while a web page is shown and 0 for the first
    // page.
    int MainPage() const { return static_cast<CTabLayoutUI*>(Control(L"main_tab"))->GetCurSel(); }
    // The file is named after the account, so "alice" gives alice.png in the picture folder. An
    // account like "../x" would lead out of that folder, and the cases with such names ask for no
    // picture.
    fs::path PictureOf(const std::wstring& account) const
    {
        return fs::path(WideToAnsi(window->AccountPictureFolder())) / (WideToAnsi(account) + ".png");
    }
    // Lists the .png files directly in the folder, without subfolders. The order of a directory
    // listing is unspecified, so comparing the result with a fixed list works for at most one
    // picture.
    std::vector<std::string> Pictures() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(WideToAnsi(window->AccountPictureFolder())))
            if (entry.path().extension() == ".png")
                found.push_back(entry.path().filename().string());
        return found;
    }
    bool AvatarRequested() const
    {
        for (const auto& request : server.Requests())
            if (request.path == "/avatar.png")
                return true;
        return false;
    }
    // The title bar shows the picture file at path.
    bool TitleShowsPicture(const fs::path& path) const
    {
        // Searches for the path instead of comparing the whole string, so further text around it
        // in the background image attribute does no harm.
        return std::wstring(Control(L"btn_mycenter")->GetBkImage()).find(Wide(path)) != std::wstring::npos;
    }
    // SendMessage returns after the window has handled the data, including a message box it may
    // open, so text needs to live no longer than this call. A picture download can still be
    // running afterwards, which is why the tests wait for the picture separately.
    LRESULT SendSignInData(const std::wstring& text)
    {
        return SendMessage(hwnd, WM_SIGNIN_DATA, reinterpret_cast<WPARAM>(text.c_str()));
    }

    LocalHttpServer server;
    ProbeWindow boxCloser;
    // One entry for each box answered, in order of appearance, so a comparison with a one-element
    // list also shows that the box did not come twice.
    std::vector<std::wstring> boxTexts;
};

struct SignInCase {
    const char* name;
    std::string json;  // "{base}" stands for the server's address
    // False sends json as it stands, without the Base64 step.
    bool base64 = true;
    // True in all the cases below, the refused ones included: refused text still leaves the user
    // center button showing, whereas a message with no text at all leaves the window signed out.
    bool signedIn = true;
    // Expected both on the title bar button and from Account(); empty where no account could be
    // read from the data.
    const wchar_t* account;
    // The key expected after the message: kOldKey where the data is refused, and an empty string
    // where accepted data brings an empty ukey.
    const wchar_t* savedKey;
    const wchar_t* picture;  // the account whose picture is written, or null
    bool box;
};

// GoogleTest prints the parameter through this operator; without it a failure would show the
// struct as raw bytes.
std::ostream& operator<<(std::ostream& out, const SignInCase& c)
{
    return out << c.name;
}

class SignInDataTest : public SignInWindowTest, public ::testing::WithParamInterface<SignInCase> {};

// Each case starts on the web page with an old key saved, sends one text and then compares
// everything that sign-in touches: the picture, both title bar buttons, the account, the saved
// key, the message box and the page in front.
TEST_P(SignInDataTest, TitleBarSavedKeyPictureAndMessageBox)
{
    const SignInCase& c = GetParam();
    ASSERT_TRUE(WriteSavedKey(configPath, kOldKey));
    // Brings up page 1 first, so that the return to page 0 after accepted data can be told from
    // never having left it.
    SimulateClickOn(hwnd, L"btn_login");
    ASSERT_EQ(MainPage(), 1);

    std::string json = c.json;
    // The service's address is not known when the cases are written, so the six characters of
    // "{base}" are replaced here. Only the first occurrence is replaced, and no case has more than
    // one.
    if (const auto at = json.find("{base}"); at != std::string::npos)
        json.replace(at, 6, server.BaseUrl());
    // Refused text gives 0 as well; the return value tells it apart from a missing text, which
    // gives -1, but not from accepted data.
    EXPECT_EQ(SendSignInData(c.base64 ? Encoded(json) : AnsiToWide(json)), 0);

    if (c.picture) {
        const fs::path picture = PictureOf(c.picture);
        // Waits for both conditions, because the file can exist before the title bar has switched
        // to it.
        PUMP_UNTIL(fs::exists(picture) && TitleShowsPicture(picture), kWaitMs, "the picture in the title bar");
        EXPECT_EQ(Pictures(), std::vector<std::string>{picture.filename().string()});
    } else {
        // The condition never holds, so this pumps for the full 300 ms. That something does not
        // happen cannot be waited for, so an unwanted download gets this time to show itself.
        PumpMessagesUntil([] { return false; }, 300);
        EXPECT_TRUE(Pictures().empty());
        // The download check covers accepted data only. NoImgUrl expects no request as it names no
        // address; ParentStep names one, but "../x" is no plain file name, so no request is
        // expected there either.
        if (c.savedKey && !c.box) {
            EXPECT_EQ(AvatarRequested(),
                      std::string(c.json).find("img_url") != std::string::npos && IsPlainFileName(c.account))
                << "a picture for an account that is no plain name was fetched";
        }
    }
    EXPECT_EQ(Control(L"btn_mycenter")->IsVisible(), c.signedIn);
    EXPECT_EQ(Control(L"btn_login")->IsVisible(), !c.signedIn);
    EXPECT_EQ(Control(L"btn_mycenter")->GetText(), c.account);
    EXPECT_EQ(window->Account(), c.account);
    EXPECT_EQ(ReadSavedKey(configPath), c.savedKey);
    if (c.box)
        EXPECT_EQ(boxTexts, std::vector<std::wstring>{kAbnormal});
    else
        EXPECT_TRUE(boxTexts.empty());
    EXPECT_EQ(MainPage(), c.box ? 1 : 0) << "page 0 returns after accepted data only";
    // The keys the cases send begin with "K-" unless they are empty, so this one search covers
    // them all.
    const std::string config = ReadTextFile(WideToAnsi(configPath));
    EXPECT_EQ(config.find("K-"), std::string::npos) << "the key stands in the clear: " << config;
}

// Positional values after the JSON are base64, signedIn, account, savedKey, picture and box.
// NumberForUuid shows a partly read text: the account "dave" reaches the title bar, yet the
// numeric uuid gets the data refused, so the old key stays and the box appears. ParentStep and
// Separator are accepted and their keys saved, but no picture is written under such names. The
// lambda turns the case name into the test name's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignInDataTest,
    ::testing::Values(
        SignInCase{"FullData", R"({"account":"alice","uuid":"u-1","ukey":"K-alice","img_url":"{base}/avatar.png"})",
                   true, true, L"alice", L"K-alice", L"alice", false},
        SignInCase{"NoImgUrl", R"({"account":"bob","uuid":"u-2","ukey":"K-bob"})", true, true, L"bob", L"K-bob",
                   nullptr, false},
        SignInCase{"EmptyUkey", R"({"account":"carol","ukey":"","img_url":"{base}/avatar.png"})", true, true, L"carol",
                   L"", L"carol", false},
        SignInCase{"NumberForUuid", R"({"account":"dave","uuid":42,"ukey":"K-dave","img_url":"{base}/avatar.png"})",
                   true, true, L"dave", kOldKey, nullptr, true},
        SignInCase{"NotBase64", "这不是Base64!", false, true, L"", kOldKey, nullptr, true},
        SignInCase{"NotJson", "<html><body>502 Bad Gateway</body></html>", true, true, L"", kOldKey, nullptr, true},
        SignInCase{"ParentStep", R"({"account":"../x","ukey":"K-x","img_url":"{base}/avatar.png"})", true, true,
                   L"../x", L"K-x", nullptr, false},
        SignInCase{"Separator", R"({"account":"a/b","ukey":"K-ab","img_url":"{base}/avatar.png"})", true, true, L"a/b",
                   L"K-ab", nullptr, false},
        SignInCase{"EmptyAccount", R"({"account":"","ukey":"K-e","img_url":"{base}/avatar.png"})", true, true, L"",
                   L"K-e", nullptr, false},
        SignInCase{"CjkAccount", R"({"account":"张三","ukey":"K-z","img_url":"{base}/avatar.png"})", true, true,
                   L"张三", L"K-z", L"张三", false}),
    [](const ::testing::TestParamInfo<SignInCase>& info) { return std::string(info.param.name); });

// A null text differs from unreadable text: the result is -1 and the window stays signed out,
// though the same box appears.
TEST_F(SignInWindowTest, NoTextIsRefusedWithTheBoxAndSignsNothingIn)
{
    EXPECT_EQ(SendMessage(hwnd, WM_SIGNIN_DATA, 0), -1);
    EXPECT_EQ(boxTexts, std::vector<std::wstring>{kAbnormal});
    EXPECT_FALSE(window->IsSignedIn());
    EXPECT_TRUE(Control(L"btn_login")->IsVisible());
}

// The two clicks end up in the fixture's browser handler, which records the addresses in click
// order; the host part comes from the service_host entry that the fixture wrote.
TEST_F(SignInWindowTest, ServicePagesCarryTheInstallationsIdentity)
{
    SimulateClickOn(hwnd, L"btn_contact");
    SimulateClickOn(hwnd, L"btn_help");
    const std::wstring query = L"?version=" + PercentEncode(ReadVersionStr()) + L"&channel=" +
                               PercentEncode(ReadChannel()) + L"&machineid=" + PercentEncode(ReadMachineId(configPath));
    EXPECT_EQ(opened,
              (std::vector<std::wstring>{L"https://127.0.0.1:9/contact" + query, L"https://127.0.0.1:9/help" + query}));
    EXPECT_EQ(MainPage(), 0);
    EXPECT_EQ(window->BuildServiceUrl(L"http://h/p?a=1"), L"http://h/p?a=1&" + query.substr(1));
}

TEST_F(SignInWindowTest, TheUserCenterShowsTheAccountBelowTheTitleBarAndSignsOut)
{
    const std::string data =
        R"({"account":"alice","uuid":"u-1","ukey":"K-alice","img_url":")" + server.BaseUrl() + R"(/avatar.png"})";
    SendSignInData(Encoded(data));
    const fs::path picture = PictureOf(L"alice");
    // The picture must be in place before the user center opens, as the checks below expect its
    // path there and not the default image.
    PUMP_UNTIL(TitleShowsPicture(picture), kWaitMs, "the picture in the title bar");

    SimulateClickOn(hwnd, L"btn_mycenter");
    CMyCenterDlg* center = window->MyCenter();
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(GetWindowText(center->GetHWND()), L"账号信息");
    EXPECT_EQ(GetWindowOwner(center->GetHWND()), hwnd);
    RECT main{}, own{};
    GetWindowRect(hwnd, &main);
    GetWindowRect(center->GetHWND(), &own);
    // The user center is placed at a fixed offset from the main window's outer top left corner: a
    // main window at x 100 puts it at x 523.
    EXPECT_EQ(own.left, main.left + 423);
    EXPECT_EQ(own.top, main.top + 52);
    EXPECT_EQ(RectWidth(own), 240);
    EXPECT_EQ(RectHeight(own), 160);
    EXPECT_TRUE(IsWindowVisible(center->GetHWND()));
    CPaintManagerUI& pm = center->GetPaintManager();
    EXPECT_EQ(pm.FindControl(L"label_account")->GetText(), L"alice");
    EXPECT_NE(std::wstring(pm.FindControl(L"label_img")->GetBkImage()).find(Wide(picture)), std::wstring::npos);

    // Enter does not close it; a second opening reuses it with fresh contents.
    SimulateKey(center->GetHWND(), VK_RETURN, L"\r");
    EXPECT_TRUE(IsWindowVisible(center->GetHWND()));
    // With the file gone, the next opening has to fall back to default_title.png, which shows that
    // the contents are worked out again at each opening while the window object stays the same.
    fs::remove(picture);
    SimulateClickOn(hwnd, L"btn_mycenter");
    EXPECT_EQ(window->MyCenter(), center);
    EXPECT_NE(std::wstring(pm.FindControl(L"label_img")->GetBkImage()).find(L"default_title.png"), std::wstring::npos);
    // Signing in again brings the file back. Without this, the later check that sign-out deletes
    // the picture would pass with nothing to delete.
    SendSignInData(Encoded(data));
    PUMP_UNTIL(fs::exists(picture), kWaitMs, "the picture again");

    // Like a drop-down, it goes as soon as it loses the focus; closing it hides it.
    SendMessage(center->GetHWND(), WM_KILLFOCUS);
    EXPECT_FALSE(IsWindowVisible(center->GetHWND()));
    SimulateClickOn(hwnd, L"btn_mycenter");
    SendMessage(center->GetHWND(), WM_CLOSE);
    // Closing must hide the window and not destroy it: center and pm are used again below, and the
    // next click has to bring the same window back.
    EXPECT_TRUE(IsWindow(center->GetHWND()));
    EXPECT_FALSE(IsWindowVisible(center->GetHWND()));

    SimulateClickOn(hwnd, L"btn_mycenter");
    ASSERT_TRUE(SimulateClickOn(center->GetHWND(), L"btn_logout"));
    // The sign-out is waited for because it need not be finished when the click returns.
    PUMP_UNTIL(!window->IsSignedIn(), kWaitMs, "the sign-out");
    EXPECT_FALSE(fs::exists(picture)) << "sign-out from the user center deletes the picture";
    EXPECT_EQ(ReadSavedKey(configPath), L"");
    EXPECT_TRUE(Control(L"btn_login")->IsVisible());
    EXPECT_FALSE(Control(L"btn_mycenter")->IsVisible());
    EXPECT_FALSE(IsWindowVisible(center->GetHWND()));
}

// Alice's picture is in the title bar when bob, who has none, signs in, signs out and signs in
// again. Bob must then see the default picture and not the one left from alice.
TEST_F(SignInWindowTest, ALaterSignInOfAnAccountWithoutPictureShowsTheDefaultOne)
{
    SendSignInData(Encoded(R"({"account":"alice","img_url":")" + server.BaseUrl() + R"(/avatar.png"})"));
    PUMP_UNTIL(TitleShowsPicture(PictureOf(L"alice")), kWaitMs, "alice's picture");
    SendSignInData(Encoded(R"({"account":"bob"})"));
    SendMessage(hwnd, WM_SIGNOUT);
    SendSignInData(Encoded(R"({"account":"bob"})"));
    EXPECT_NE(std::wstring(Control(L"btn_mycenter")->GetBkImage()).find(L"default_title.png"), std::wstring::npos);
    EXPECT_EQ(Control(L"btn_mycenter")->GetToolTip(), L"bob");
}

// The same window with the real web-view kit: pages of the local service call
// the bound functions.
class SignInPageTest : public SignInWindowTest {
protected:
    // The kit is bound before the base class creates the window with its web view. The binding
    // host and login_url have to come after it, since the server starts in there and its port is
    // needed for both.
    void SetUp() override
    {
        ASSERT_TRUE(kit.Bind(PICTAVO_BIN_DIR "/libwebview.so", [](const std::wstring&) {}))
            << "the web-view kit cannot run: " << kit.Problem();
        SignInWindowTest::SetUp();
        kit.AllowBindingHost(AnsiToWide("127.0.0.1:" + std::to_string(server.Port())));
        platform::WriteProfileString(L"Config", L"login_url", AnsiToWide(server.BaseUrl() + "/Soft/Oauth/Login"),
                                     configPath);
    }
    void TearDown() override
    {
        // The window and its web view go first, so that the kit is not shut down under a live
        // view.
        SignInWindowTest::TearDown();
        kit.Shutdown();
    }
    size_t RequestsOf(const std::string& path) const
    {
        size_t count = 0;
        for (const auto& request : server.Requests())
            count += request.path == path;
        return count;
    }

    CWebViewKit kit;
};

TEST_F(SignInPageTest, APageMayOpenWebAddressesOnly)
{
    // The custom delimiter "page" is needed because the script contains alert(1)", whose )" would
    // end a plain raw string. The script calls OnGoFirstPage last, so once that has arrived the
    // calls before it have been made.
    server.SetPage("/open", R"page(<!doctype html><html><body><script>
OnOpenUrl("file:///etc/passwd");
OnOpenUrl("javascript:alert(1)");
OnOpenUrl('https://svc.example/a"b');
OnOpenUrl("https://svc.example/help");
OnGoFirstPage();
</script></body></html>)page");
    window->ShowWebPage(AnsiToWide(server.BaseUrl() + "/open"));
    ASSERT_EQ(MainPage(), 1);
    PUMP_UNTIL(MainPage() == 0, kWaitMs, "the page's OnGoFirstPage");
    // Leaves a moment for a refused address that might still be opened late; the list must then
    // hold just the one ordinary https address.
    PumpMessagesUntil([] { return false; }, 200);
    EXPECT_EQ(opened, std::vector<std::wstring>{L"https://svc.example/help"});
}

TEST_F(SignInPageTest, TheSavedKeySignsInAgainInTheBackgroundAndThePagesSignOutKeepsThePicture)
{
    // A key the service handed out at an earlier sign-in.
    ReceivedRequest earlier;
    // Hands a sign-in request straight to the service object, which issues a key for alice without
    // a page being loaded.
    earlier.method = "GET";
    earlier.path = "/Soft/Oauth/Login";
    earlier.query["account"] = "alice";
    ASSERT_TRUE(server.SignIn().Answer(earlier, server.BaseUrl()));
    // The issued keys map each key to its account. There has been one sign-in, so the first entry
    // is the one wanted.
    const std::string key = server.SignIn().IssuedKeys().begin()->first;
    ASSERT_TRUE(WriteSavedKey(configPath, AnsiToWide(key)));

    window->RestoreSignIn();
    const fs::path picture = PictureOf(L"alice");
    PUMP_UNTIL(window->IsSignedIn() && TitleShowsPicture(picture), kWaitMs, "the automatic sign-in");
    EXPECT_EQ(MainPage(), 0) << "the page is never shown";
    EXPECT_EQ(Control(L"btn_mycenter")->GetText(), L"alice");
    EXPECT_EQ(ReadSavedKey(configPath), AnsiToWide(key));

    // Runs the call as script inside the page that the automatic sign-in loaded, so the sign-out
    // takes the route a page's own call takes, not that of the user center's button.
    wkeWebView view = static_cast<CWkeWebkitUI*>(Control(L"wkePay")->GetInterface(L"wkeWebKit"))->GetView();
    GetWkeApi()->wkeRunJSW(view, L"OnLogoutCallBack()");
    PUMP_UNTIL(!window->IsSignedIn(), kWaitMs, "the page's sign-out");
    EXPECT_EQ(ReadSavedKey(configPath), L"");
    EXPECT_TRUE(fs::exists(picture)) << "sign-out from the page leaves the picture";
    PUMP_UNTIL(RequestsOf("/Soft/Oauth/ClearCookie") == 1, kWaitMs, "the page's clearCookie");
}

}  // namespace
