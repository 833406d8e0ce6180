// Signing in as a person does, on a virtual display against the local
// service: the sign-in page inside the window, the account in the title bar,
// the automatic sign-in at the next start, the user center and sign-out.
#include "CPixelImage.h"
#include "ChildProcess.h"
#include "LocalHttpServer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Limits one run of a helper program such as xdotool; kDeadline limits a whole wait, which may use
// many such runs.
constexpr auto kToolDeadline = 15s;
constexpr auto kDeadline = 30s;

struct Point {
    int x, y;
};
struct Box {
    int left, top, right, bottom;
};
// Client points of the 1000 x 640 main window; the web page starts at (0, 91).
constexpr Point kLogin{791, 25};
constexpr Point kClose{976, 25};
constexpr Point kAccountField{170, 131};
constexpr Point kSignInButton{170, 191};
constexpr Point kPageBackground{600, 300};
// The sign-in page's background colour. Finding it at kPageBackground is how the test knows that
// the page is in front.
constexpr std::uint32_t kPageColour = 0xF0F4FA;
constexpr Box kTitleBar{500, 0, 940, 50};
// The user center's picture and its sign-out button, from its 240 x 160 layout.
constexpr Box kCenterPicture{16, 16, 72, 72};
constexpr Point kSignOut{44, 92};

class SignInE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(server.Start());
        // The program and the helper tools get the same environment, so the clicks and screenshots
        // reach the virtual display the program draws on.
        environment = {{"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}};
        program = temp / "Pictavo App";
        // The program runs from its own temporary copy, because config.ini, the account picture
        // and the log folder are all looked for beside it.
        fs::create_directories(program);
        for (const char* file : {"Pictavo.exe", "pictavo-engine", "libduikit.so", "libwebview.so"})
            fs::copy_file(fs::path(PICTAVO_BIN_DIR) / file, program / file);
        const std::string host = "127.0.0.1:" + std::to_string(server.Port());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the program starts.
        std::ofstream(program / "config.ini")
            << "[CONFIG]\nout_dir=" << (temp / "out").string() << "\ninstall_stattistics=0\nservice_host=" << host
            << "\nlogin_url=" << server.BaseUrl() << "/Soft/Oauth/Login\n";
    }

    // The exit status is not looked at: callers judge by the output, or by what the next
    // screenshot shows. All runs share one output file, so they have to follow one another.
    std::string Tool(const std::vector<std::string>& argv)
    {
        ChildProcess tool(argv, environment, temp / "tool.out");
        tool.WaitForExit(kToolDeadline);
        return tool.Output();
    }
    std::string WaitForWindow(const std::string& title)
    {
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < until) {
            // The anchors make the search match the whole title, not a part of a longer one. If
            // several windows match, the first id is taken; after the deadline the result is an
            // empty string.
            std::istringstream ids(Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}));
            std::string id;
            if (ids >> id)
                return id;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    void ClickAt(const std::string& window, Point point)
    {
        Tool({"/usr/bin/xdotool", "mousemove", "--window", window, std::to_string(point.x), std::to_string(point.y),
              "click", "1"});
    }
    Point Position(const std::string& window)
    {
        std::istringstream geometry(Tool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", window}));
        // Stays at -1 for a coordinate the tool did not report. A line such as "X=140" gives 140.
        Point at{-1, -1};
        for (std::string line; std::getline(geometry, line);) {
            if (line.rfind("X=", 0) == 0)
                at.x = std::stoi(line.substr(2));
            if (line.rfind("Y=", 0) == 0)
                at.y = std::stoi(line.substr(2));
        }
        return at;
    }
    // A screenshot of the window, kept as an artifact under name.
    duikit::CPixelImage Shot(const std::string& window, const std::string& name)
    {
        // Repeated shots under one name overwrite each other, so the artifact left behind is the
        // last one taken.
        const fs::path shot = fs::path(PICTAVO_ARTIFACT_DIR) / name;
        fs::create_directories(shot.parent_path());
        Tool({"/usr/bin/import", "-window", window, shot.string()});
        return duikit::CPixelImage::LoadPng(shot.string());
    }
    // One matching pixel inside the box is enough. The box is cut to the size of the shot, and the
    // mask drops the alpha byte so that only the colour counts.
    static bool Shows(const duikit::CPixelImage& shot, Box box, std::uint32_t rgb)
    {
        for (int y = box.top; y < std::min(box.bottom, shot.height); ++y)
            for (int x = box.left; x < std::min(box.right, shot.width); ++x)
                if ((shot.At(x, y) & 0xFFFFFF) == rgb)
                    return true;
        return false;
    }
    static bool ShowsAt(const duikit::CPixelImage& shot, Point point, std::uint32_t rgb)
    {
        return point.x < shot.width && point.y < shot.height && (shot.At(point.x, point.y) & 0xFFFFFF) == rgb;
    }
    // Screenshots until done accepts one; the last is kept as name.
    bool WaitForShot(const std::string& window, const std::string& name,
                     const std::function<bool(const duikit::CPixelImage&)>& done)
    {
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        while (std::chrono::steady_clock::now() < until) {
            const duikit::CPixelImage shot = Shot(window, name);
            // A shot that could not be taken or loaded counts as not ready yet and is tried again.
            if (!shot.IsEmpty() && done(shot))
                return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    static bool WaitFor(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + kDeadline;
        // The condition is tested before the clock, so it is checked at least once.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    // Matches at the start of a line only, so a name that merely ends in "key=" is not taken for
    // it. The result is empty both when there is no such line and when its value is empty, which
    // is how a cleared key is recognised.
    std::string SavedKeyLine() const
    {
        std::ifstream config(program / "config.ini");
        for (std::string line; std::getline(config, line);)
            if (line.rfind("key=", 0) == 0)
                return line.substr(4);
        return {};
    }
    // Joins each query pair as name=value and counts the pairs that contain text, so "ukey=" plus
    // a key finds the requests that sent that key.
    size_t RequestsWith(const std::string& text) const
    {
        size_t count = 0;
        for (const auto& request : server.Requests())
            for (const auto& [name, value] : request.query)
                count += (name + "=" + value).find(text) != std::string::npos;
        return count;
    }
    // The centre of the account picture in the title bar.
    static Point PictureIn(const duikit::CPixelImage& shot)
    {
        // Scans row by row, so the first hit is on the picture's top edge, and 10 pixels right and
        // down lead to its middle: a hit at (800, 15) gives (810, 25). Without a hit the result is
        // (-1, -1), which the test checks for before it clicks.
        for (int y = kTitleBar.top; y < kTitleBar.bottom; ++y)
            for (int x = kTitleBar.left; x < kTitleBar.right; ++x)
                if ((shot.At(x, y) & 0xFFFFFF) == SignInService::kAvatarColour)
                    return Point{x + 10, y + 10};
        return Point{-1, -1};
    }

    VirtualDisplay display;
    TempDir temp;
    LocalHttpServer server;
    std::map<std::string, std::string> environment;
    fs::path program;
};

// Runs the program twice on the same folder. The first run signs in by hand and has to leave a
// saved key and a picture behind, the second has to sign in from that key alone, and the sign-out
// must then bring the title bar back to what the first run showed at its start.
TEST_F(SignInE2ETest, SignInOnThePageRestartSignedInThenSignOutInTheUserCenter)
{
    const std::uint32_t avatar = SignInService::kAvatarColour;
    auto first = std::make_unique<ChildProcess>(std::vector<std::string>{(program / "Pictavo.exe").string()},
                                                environment, temp / "first.out");
    std::string window = WaitForWindow("Pictavo");
    ASSERT_FALSE(window.empty()) << "no main window within the deadline";
    // The window can be mapped before its first paint: the signed-out title
    // bar is only a reference once it shows its white background.
    ASSERT_TRUE(WaitForShot(window, "e2e-signin-0-signed-out.png", [](const auto& shot) {
        return ShowsAt(shot, {kTitleBar.left + 20, kTitleBar.top + 5}, 0xFFFFFF);
    })) << "the main window was never painted";
    // Kept until the end, when the title bar after the sign-out is compared with it pixel by
    // pixel.
    const duikit::CPixelImage signedOut = Shot(window, "e2e-signin-0-signed-out.png");

    // The sign-in page inside the window: type the account, press its button.
    ClickAt(window, kLogin);
    ASSERT_TRUE(WaitForShot(window, "e2e-signin-1-page.png", [](const auto& shot) {
        return ShowsAt(shot, kPageBackground, kPageColour);
    })) << "the sign-in page did not show";
    ClickAt(window, kAccountField);
    Tool({"/usr/bin/xdotool", "type", "--delay", "50", "alice"});
    ClickAt(window, kSignInButton);
    EXPECT_TRUE(WaitForShot(window, "e2e-signin-2-signed-in.png", [&](const auto& shot) {
        return Shows(shot, kTitleBar, avatar) && !ShowsAt(shot, kPageBackground, kPageColour);
    })) << "no picture in the title bar, or the page stayed";
    // Exactly one key must have been issued, so that the first entry taken next is certainly
    // alice's.
    ASSERT_EQ(server.SignIn().IssuedKeys().size(), 1u);
    const std::string key = server.SignIn().IssuedKeys().begin()->first;
    EXPECT_EQ(server.SignIn().IssuedKeys().begin()->second, "alice");
    EXPECT_TRUE(fs::exists(program / "alice.png"));
    EXPECT_FALSE(SavedKeyLine().empty());
    EXPECT_EQ(SavedKeyLine().find(key), std::string::npos) << "the key stands in the clear";

    ClickAt(window, kClose);
    // The first run has to be over before the second starts: both use the same config.ini, and the
    // search by title must not find the old window.
    ASSERT_EQ(first->WaitForExit(kDeadline), 0);
    first.reset();

    // The next start signs in by itself, without showing the page.
    ChildProcess second({(program / "Pictavo.exe").string()}, environment, temp / "second.out");
    window = WaitForWindow("Pictavo");
    ASSERT_FALSE(window.empty()) << "no main window after the restart";
    // Collected over all the shots of the wait, because a page that appeared briefly would no
    // longer be in the last one.
    bool pageSeen = false;
    EXPECT_TRUE(WaitForShot(window, "e2e-signin-3-restored.png", [&](const auto& shot) {
        pageSeen = pageSeen || ShowsAt(shot, kPageBackground, kPageColour);
        return Shows(shot, kTitleBar, avatar);
    })) << "not signed in again after the restart";
    EXPECT_FALSE(pageSeen) << "the automatic sign-in showed the page";
    // The converter loads the page with the key once; the browser now and then
    // asks the server for that address a second time on its own.
    EXPECT_GE(RequestsWith("ukey=" + key), 1u);

    // The user center under the title bar, then sign-out there.
    const Point picture = PictureIn(Shot(window, "e2e-signin-3-restored.png"));
    ASSERT_GE(picture.x, 0);
    ClickAt(window, picture);
    const std::string center = WaitForWindow("账号信息");
    ASSERT_FALSE(center.empty()) << "the user center did not open";
    // Both positions come from the same tool, so their difference is the offset that the user
    // center is given from the main window.
    const Point mainAt = Position(window), centerAt = Position(center);
    EXPECT_EQ(centerAt.x, mainAt.x + 423);
    EXPECT_EQ(centerAt.y, mainAt.y + 52);
    EXPECT_TRUE(WaitForShot(center, "e2e-signin-4-user-center.png", [&](const auto& shot) {
        return Shows(shot, kCenterPicture, avatar);
    })) << "the user center shows no picture";
    const duikit::CPixelImage centerShot = Shot(center, "e2e-signin-4-user-center.png");
    EXPECT_EQ(centerShot.width, 240);
    EXPECT_EQ(centerShot.height, 160);

    ClickAt(center, kSignOut);
    // Both effects are waited for together, since the click returns before the program has
    // finished the sign-out.
    EXPECT_TRUE(WaitFor([&] { return SavedKeyLine().empty() && !fs::exists(program / "alice.png"); }))
        << "the key was not cleared or the picture not deleted";
    EXPECT_TRUE(WaitForShot(window, "e2e-signin-5-signed-out.png", [&](const auto& shot) {
        // Leaves out five rows at the top and bottom of the title bar and compares the rest
        // exactly with the shot taken before signing in, so a leftover piece of the picture or the
        // account name would show.
        for (int y = kTitleBar.top + 5; y < kTitleBar.bottom - 5; ++y)
            for (int x = kTitleBar.left; x < kTitleBar.right; ++x)
                if (shot.At(x, y) != signedOut.At(x, y))
                    return false;
        return true;
    })) << "the title bar did not return to 登录";
    // The request arrives from the web page and not from the window itself, so it may come after
    // the title bar has already changed.
    EXPECT_TRUE(WaitFor([&] {
        for (const auto& request : server.Requests())
            if (request.path == "/Soft/Oauth/ClearCookie")
                return true;
        return false;
    })) << "the page's clearCookie was not run";

    ClickAt(window, kClose);
    EXPECT_EQ(second.WaitForExit(kDeadline), 0);
    std::string log;
    // Reads the log files into one string, as the searches below do not depend on which file holds
    // a line.
    for (const auto& entry : fs::directory_iterator(program / "log")) {
        std::ifstream in(entry.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Shows that the sign-in really was logged; without it, the missing key in the next check
    // could simply mean an empty log.
    EXPECT_NE(log.find("account=alice"), std::string::npos) << log;
    EXPECT_EQ(log.find(key), std::string::npos) << "the key was logged: " << log;
}

}  // namespace
