// The converter as a person uses it, on a virtual display: start it, start it
// again, add files through the file dialog, convert, look at the window; and
// with a desktop that has a window manager and a tray, use its tray icon.
#include "BrowserProcesses.h"
#include "CPixelImage.h"
#include "ChildProcess.h"
#include "LocalHttpServer.h"
#include "ProcessorTime.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// These are upper limits, not fixed waits: the helpers poll and return as soon as the awaited
// thing is there. One tool call may take 15 s, a window, colour or exit 30 s, and a converted file
// 60 s.
constexpr auto kToolDeadline = 15s;
constexpr auto kStartDeadline = 30s;
constexpr auto kConvertDeadline = 60s;

// Client points of the main window's controls, from its 1000 x 640 layout.
struct Point {
    int x, y;
};
constexpr Point kAddFiles{83, 130};
constexpr Point kAddFolder{205, 130};
constexpr Point kClear{322, 130};
constexpr Point kStart{902, 572};
constexpr Point kClose{976, 25};
constexpr Point kLogin{791, 25};
constexpr Point kBack{56, 71};
constexpr Point kRefresh{500, 418};
constexpr Point kInsidePage{200, 300};            // on the web page of page 1, beside the overlay's parts
constexpr std::uint32_t kRefreshBlue = 0x408CFF;  // the refresh button, shown only when a page failed
constexpr Point kMinimise{944, 25};
// The second item of the tray menu ("退出"), from the menu's 100 x 48 layout.
constexpr Point kMenuExit{50, 35};

// Gives each test a display, program folder, input folder and output folder of its own, with
// helpers that drive the window through xdotool and look at it through screenshots. SetUp does not
// start the converter, so a test can still change the environment or append to config.ini before
// starting it.
class ConverterE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without a display.
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        // The same map goes to the tools and to the converter, which puts them on one display; xcb
        // selects Qt's X11 platform plugin.
        environment = {{"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}};
        // The program runs from a folder of its own: config.ini and the log live beside it.
        program = temp / "Pictavo App";
        fs::create_directories(program);
        // EngineProcesses later recognises this test's engines by the path of the copy made here.
        for (const char* file : {"Pictavo.exe", "pictavo-engine", "libduikit.so", "libwebview.so"})
            fs::copy_file(fs::path(PICTAVO_BIN_DIR) / file, program / file);
        // The program, input and output folders all have a space in their names, so each run also
        // covers paths with spaces.
        output = temp / "Converted Files";
        inputs = temp / "My Photos";
        fs::create_directories(output);
        fs::create_directories(inputs);
        // The version check and the first-start report go to a closed port on this machine.
        std::ofstream(program / "config.ini")
            << "[CONFIG]\nout_dir=" << output.string() << "\nservice_host=127.0.0.1:9\n";
    }

    // Runs a tool to its end and returns what it printed.
    std::string Tool(const std::vector<std::string>& argv)
    {
        // Calls share the one file tool.out, so they must not overlap. The exit code is dropped: a
        // search without a match is simply output without ids, and callers judge by the text or by
        // the file a tool was to make.
        ChildProcess tool(argv, environment, temp / "tool.out");
        tool.WaitForExit(kToolDeadline);
        return tool.Output();
    }
    // The visible windows titled exactly "Pictavo".
    std::vector<std::string> MainWindows()
    {
        // xdotool takes the name as a regular expression, so without ^ and $ a longer title
        // containing the word would count too. A minimised window drops out through --onlyvisible,
        // which the tray test relies on.
        std::istringstream ids(Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Pictavo$"}));
        std::vector<std::string> found;
        for (std::string id; ids >> id;)
            found.push_back(id);
        return found;
    }
    // Returns the first match at once when the window is already up, so it also serves as a plain
    // lookup before a click. An empty string means that the deadline passed.
    std::string WaitForMainWindow()
    {
        const auto until = std::chrono::steady_clock::now() + kStartDeadline;
        while (std::chrono::steady_clock::now() < until) {
            const auto found = MainWindows();
            if (!found.empty())
                return found.front();
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    // With --window the point is relative to the window's top left corner, so its place on the
    // screen does not matter. Moving and clicking go in one xdotool call, in that order.
    void ClickAt(const std::string& window, Point point)
    {
        Tool({"/usr/bin/xdotool", "mousemove", "--window", window, std::to_string(point.x), std::to_string(point.y),
              "click", "1"});
    }
    // How many titled windows are visible: the file dialog adds one.
    size_t VisibleTitledWindows()
    {
        // The pattern "." needs at least one character, which leaves out windows with an empty
        // title.
        std::istringstream ids(Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "."}));
        size_t count = 0;
        for (std::string id; ids >> id;)
            ++count;
        return count;
    }
    // Waits for an exact count rather than a minimum, so the same helper can tell that a dialog
    // has opened and that it has closed again.
    bool WaitForWindowCount(size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + kStartDeadline;
        while (VisibleTitledWindows() != count) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    // Clicks `button`, types the full path of a file or folder into the dialog
    // it opens and confirms.
    void ChooseInDialog(Point button, const fs::path& path)
    {
        // Must be counted before the click, because a dialog is noticed only as a change in the
        // number: with one titled window open, the waits are for 2 and then for 1. A failed ASSERT
        // in here leaves only this helper, and the calling test continues.
        const size_t before = VisibleTitledWindows();
        ClickAt(WaitForMainWindow(), button);
        ASSERT_TRUE(WaitForWindowCount(before + 1)) << "no dialog appeared";
        std::this_thread::sleep_for(500ms);  // the dialog's name box takes the keys once it has focus
        // Without --window the keys go to whichever window has the focus, so the dialog must have
        // it by now. The 20 ms between keys lets the name box keep up.
        Tool({"/usr/bin/xdotool", "type", "--delay", "20", path.string()});
        Tool({"/usr/bin/xdotool", "key", "Return"});
        ASSERT_TRUE(WaitForWindowCount(before)) << "the dialog did not close";
    }
    void ChooseInFileDialog(const fs::path& file) { ChooseInDialog(kAddFiles, file); }
    // Saves a screenshot of a window and checks it shows something.
    void KeepScreenshotOf(const std::string& window, const std::string& name)
    {
        const fs::path shot = fs::path(PICTAVO_ARTIFACT_DIR) / name;
        fs::create_directories(shot.parent_path());
        Tool({"/usr/bin/import", "-window", window, shot.string()});
        const duikit::CPixelImage picture = duikit::CPixelImage::LoadPng(shot.string());
        ASSERT_FALSE(picture.IsEmpty()) << "no screenshot at " << shot;
        // A blank capture holds one colour or a few, so more than 20 different pixel values are
        // taken as real content.
        const std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
        EXPECT_GT(colours.size(), 20u) << "the screenshot is blank";
    }
    void KeepScreenshot(const std::string& name)
    {
        KeepScreenshotOf(WaitForMainWindow(), name);
        // The file just saved is read again for its size. The limits are the 1000 x 640 layout on
        // which the click points are based.
        const duikit::CPixelImage picture =
            duikit::CPixelImage::LoadPng((fs::path(PICTAVO_ARTIFACT_DIR) / name).string());
        EXPECT_GE(picture.width, 1000);
        EXPECT_GE(picture.height, 640);
    }
    // Everything the converter logged, all days together.
    std::string ConverterLog() const
    {
        // Directory order is unspecified, so the daily files may be joined in any order; that is
        // enough for searching for a phrase. The iterator throws if the log folder does not exist,
        // so the converter must have run first.
        std::string log;
        for (const auto& entry : fs::directory_iterator(program / "log")) {
            std::ifstream in(entry.path());
            log += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return log;
    }
    void CloseAndExpectCleanExit(ChildProcess& converter)
    {
        // Leaves through the window's own close button and not through a signal, so that the
        // ordinary way out runs and its exit code can be checked.
        ClickAt(WaitForMainWindow(), kClose);
        EXPECT_EQ(converter.WaitForExit(kStartDeadline), 0);
    }
    static bool WaitForFile(const fs::path& file)
    {
        const auto until = std::chrono::steady_clock::now() + kConvertDeadline;
        // The existence test must come first, since file_size throws for a missing file. An empty
        // file counts as not there yet.
        while (!fs::exists(file) || fs::file_size(file) == 0) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // Unlike KeepScreenshotOf this asserts nothing: a capture that cannot be loaded comes back as
    // an empty image, which lets WaitForColourAt simply try again.
    duikit::CPixelImage Screenshot(const std::string& window, const std::string& name)
    {
        const fs::path shot = fs::path(PICTAVO_ARTIFACT_DIR) / name;
        fs::create_directories(shot.parent_path());
        Tool({"/usr/bin/import", "-window", window, shot.string()});
        return duikit::CPixelImage::LoadPng(shot.string());
    }
    // Screenshots until the window shows colour at point; the last one is kept as name.
    bool WaitForColourAt(const std::string& window, Point point, std::uint32_t rgb, const std::string& name)
    {
        const auto until = std::chrono::steady_clock::now() + kStartDeadline;
        while (std::chrono::steady_clock::now() < until) {
            const duikit::CPixelImage shot = Screenshot(window, name);
            // The bounds are checked before the pixel is read. The mask drops the top byte and
            // leaves the 24-bit colour: 0xFF408CFF becomes 0x408CFF, which equals kRefreshBlue.
            if (!shot.IsEmpty() && point.x < shot.width && point.y < shot.height &&
                (shot.At(point.x, point.y) & 0xFFFFFF) == rgb)
                return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
    // Polls the tool's output until match finds something in it.
    std::smatch WaitForToolOutput(const std::vector<std::string>& argv, const std::regex& pattern)
    {
        const auto until = std::chrono::steady_clock::now() + kStartDeadline;
        while (std::chrono::steady_clock::now() < until) {
            // The output is kept in a member because the returned smatch holds iterators into it;
            // with a local string they would dangle. The match stays valid until this member is
            // assigned again, which Tool alone does not do. Failure messages print it as well.
            lastToolOutput = Tool(argv);
            std::smatch found;
            if (std::regex_search(lastToolOutput, found, pattern))
                return found;
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    // The engine processes of this test's converter, found by their program file.
    std::vector<pid_t> EngineProcesses() const
    {
        std::vector<pid_t> found;
        // The full path is compared, so engines started from another folder, for instance by
        // another test, are not counted.
        const fs::path engine = program / "pictavo-engine";
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            // Only the all-digit entries of /proc are processes; the others, such as "meminfo",
            // are passed over and never reach stoi.
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // A process may end between the listing and this read. The call then sets the error
            // and returns an empty path, which does not equal the engine's, so nothing is thrown.
            std::error_code error;
            if (fs::read_symlink(entry.path() / "exe", error) == engine)
                found.push_back(std::stoi(name));
        }
        return found;
    }
    size_t CountOutputs(const std::string& extension) const
    {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(output))
            count += entry.path().extension() == extension;
        return count;
    }
    // Makes a JPEG of the size with ImageMagick's own program.
    void MakePhoto(const std::string& size, const fs::path& file)
    {
        // Tool does not report a failure, so the check that the file exists stands in for one. The
        // later tests vary only the size, which decides how long a conversion takes.
        Tool({"/usr/bin/convert", "-size", size, "gradient:red-blue", "-quality", "90", file.string()});
        ASSERT_TRUE(fs::exists(file)) << "convert made no " << file;
    }

    // Members are destroyed in reverse order, so the display goes last, after the temp folder. A
    // ChildProcess local to a test body is gone before either of them.
    VirtualDisplay display;
    TempDir temp;
    std::string lastToolOutput;
    std::map<std::string, std::string> environment;
    fs::path program, output, inputs;
};

TEST_F(ConverterE2ETest, AddsFilesThroughTheDialogConvertsThemAndASecondStartHandsOver)
{
    // Stays running while the second copy is started, because the second start needs a running
    // first one to hand over to.
    ChildProcess first({(program / "Pictavo.exe").string()}, environment, temp / "first.out");
    ASSERT_TRUE(first.Started());
    ASSERT_FALSE(WaitForMainWindow().empty()) << "no main window within the deadline";

    ChildProcess second({(program / "Pictavo.exe").string()}, environment, temp / "second.out");
    EXPECT_EQ(second.WaitForExit(kStartDeadline), 0) << "the second start must hand over and end";
    EXPECT_EQ(MainWindows().size(), 1u) << "the second start opened a window of its own";

    // The outputs keep the stem and take the extension .png: "Photo One.PNG" becomes "Photo
    // One.png" and "Second Shot.jpg" becomes "Second Shot.png".
    const std::vector<std::pair<fs::path, const char*>> files = {
        {fs::path(PICTAVO_FIXTURE_DIR) / "quadrants.png", "Photo One.PNG"},
        {fs::path(PICTAVO_FIXTURE_DIR) / "quadrants.jpg", "Second Shot.jpg"},
    };
    for (const auto& [fixture, name] : files) {
        fs::copy_file(fixture, inputs / name);
        ChooseInFileDialog(inputs / name);
    }
    ClickAt(WaitForMainWindow(), kStart);
    EXPECT_TRUE(WaitForFile(output / "Photo One.png"));
    EXPECT_TRUE(WaitForFile(output / "Second Shot.png"));
    std::this_thread::sleep_for(300ms);  // the rows repaint at 100 %

    KeepScreenshot("e2e-main-window.png");
    CloseAndExpectCleanExit(first);
    // Read after the exit, since 程序已退出！！！ is about the exit itself.
    const std::string log = ConverterLog();
    EXPECT_NE(log.find("程序已退出！！！"), std::string::npos) << log;
    EXPECT_NE(log.find("没有系统托盘"), std::string::npos) << "a desktop without a tray is worth one line: " << log;
}

// A window manager (so that minimising hides the window) and a real XEmbed
// tray host, both Debian's, started by the test on its own display.
class ConverterTrayE2ETest : public ConverterE2ETest {
protected:
    void SetUp() override
    {
        // Must run first: the display and the environment map used below are made there.
        ConverterE2ETest::SetUp();
        // No session bus: the icon goes to the XEmbed tray, not to a status-notifier host.
        environment["DBUS_SESSION_BUS_ADDRESS"] = "disabled:";
        // The window manager comes first, then the tray, and each is waited for by a sign of its
        // own: a property on the root window for openbox, a panel in the window tree for trayer.
        // Both are therefore ready before a test starts the converter.
        windowManager = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/openbox"}, environment,
                                                       temp / "openbox.out");
        ASSERT_FALSE(
            WaitForToolOutput({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, std::regex("window id # 0x"))
                .empty())
            << "openbox did not start";
        tray = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/trayer", "--edge", "bottom", "--align",
                                                                       "right", "--widthtype", "pixel", "--width",
                                                                       "200", "--height", "32"},
                                              environment, temp / "trayer.out");
        ASSERT_FALSE(WaitForToolOutput({"/usr/bin/xwininfo", "-root", "-tree"}, kPanel).empty())
            << "trayer shows no panel: " << lastToolOutput;
    }
    // The converter's icon: a window of the converter inside the tray's panel
    // (the window manager may still be moving the panel into place).
    std::string WaitForTrayIcon()
    {
        const auto until = std::chrono::steady_clock::now() + kStartDeadline;
        while (std::chrono::steady_clock::now() < until) {
            lastToolOutput = Tool({"/usr/bin/xwininfo", "-root", "-tree"});
            std::smatch panel, icon;
            // Both patterns are searched in the same listing, so the two positions belong to the
            // same moment even while the panel is still moving.
            if (std::regex_search(lastToolOutput, panel, kPanel) && std::regex_search(lastToolOutput, icon, kIcon)) {
                const int x = std::stoi(icon[2]), y = std::stoi(icon[3]);
                const int left = std::stoi(panel[3]), top = std::stoi(panel[4]);
                // The icon's top left corner must lie inside the panel, with the right and bottom
                // edges excluded. A 200 x 32 panel at 800, 700 takes x from 800 to 999 and y from
                // 700 to 731.
                if (x >= left && x < left + std::stoi(panel[1]) && y >= top && y < top + std::stoi(panel[2]))
                    return icon[1];
            }
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    // The condition is tested before the clock, so it is evaluated at least once even if a slow
    // check uses up the deadline.
    bool WaitUntil(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + kStartDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    std::string ActiveWindow()
    {
        std::string id = Tool({"/usr/bin/xdotool", "getactivewindow"});
        // Removes the trailing newline, so the id can be compared with those MainWindows reads.
        // For empty output find_last_not_of gives npos, and npos + 1 wraps to 0, which erases
        // nothing and leaves the string empty.
        id.erase(id.find_last_not_of("\n") + 1);
        return id;
    }

    // Lines of "xwininfo -root -tree": size, then position on the screen.
    static inline const std::regex kPanel{
        R"("panel": \("panel" "trayer"\)\s+(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+))"};
    // Captures the window id and the position on the screen. The width must be 2 to 9 or have at
    // least two digits, so a window of the same name that is one pixel wide is not taken for the
    // icon.
    static inline const std::regex kIcon{
        R"((0x[0-9a-f]+) "Pictavo.exe": \("Pictavo.exe" "Pictavo.exe"\)\s+(?:[2-9]|\d\d+)x\d+[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+))"};
    // Pointers, because the processes can start only in SetUp, once the display and environment
    // exist. As members of the derived class they are destroyed before the base's display and temp
    // folder.
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> tray;
};

TEST_F(ConverterTrayE2ETest, TheIconBringsTheWindowBackAndItsMenuExitsDuringAConversion)
{
    // Three large images keep the worker busy for a while.
    const fs::path big = inputs / "Big Picture 1.png";
    Tool({"/usr/bin/convert", (fs::path(PICTAVO_FIXTURE_DIR) / "quadrants.png").string(), "-scale", "3000x3000",
          big.string()});
    ASSERT_TRUE(fs::exists(big));
    // Copying the scaled picture means that the slow enlargement runs only once.
    fs::copy_file(big, inputs / "Big Picture 2.png");
    fs::copy_file(big, inputs / "Big Picture 3.png");

    ChildProcess converter({(program / "Pictavo.exe").string()}, environment, temp / "converter.out");
    // The id is kept for the comparison with ActiveWindow, since searching by title finds nothing
    // while the window is minimised.
    const std::string mainWindow = WaitForMainWindow();
    ASSERT_FALSE(mainWindow.empty()) << "no main window within the deadline";
    const std::string icon = WaitForTrayIcon();
    ASSERT_FALSE(icon.empty()) << "no icon of the converter inside the tray's panel: " << lastToolOutput;

    ClickAt(mainWindow, kMinimise);
    ASSERT_TRUE(WaitUntil([&] { return MainWindows().empty(); })) << "the window was not minimised";
    ClickAt(icon, Point{8, 8});
    // Visible again is not enough: the window must also be the active one, and it must be the same
    // window as before, not a new one.
    EXPECT_TRUE(WaitUntil([&] { return !MainWindows().empty() && ActiveWindow() == mainWindow; }))
        << "a left click on the icon did not bring the window to the front";

    for (int i = 1; i <= 3; ++i)
        ChooseInFileDialog(inputs / ("Big Picture " + std::to_string(i) + ".png"));
    ClickAt(WaitForMainWindow(), kStart);

    // ClickAt sends button 1; the menu needs button 3, so the call is written out here.
    Tool({"/usr/bin/xdotool", "mousemove", "--window", icon, "8", "8", "click", "3"});
    // xdotool prints one window id per line, so any digits mean that a menu is there, and menu[0]
    // is the first id.
    const std::smatch menu =
        WaitForToolOutput({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Menu$"}, std::regex(R"(\d+)"));
    ASSERT_FALSE(menu.empty()) << "a right click on the icon opened no menu";
    const fs::path shot = fs::path(PICTAVO_ARTIFACT_DIR) / "e2e-tray-menu.png";
    fs::create_directories(shot.parent_path());
    Tool({"/usr/bin/import", "-window", "root", shot.string()});
    const fs::path menuShot = temp / "menu.png";
    // The root capture above is kept for people to look at. This one holds only the menu, so that
    // its exact size and colours can be checked, and goes away with the temp folder.
    Tool({"/usr/bin/import", "-window", menu[0], menuShot.string()});
    const duikit::CPixelImage picture = duikit::CPixelImage::LoadPng(menuShot.string());
    // kMenuExit is taken from this 100 x 48 layout, so another size could also make the click
    // below miss the item.
    EXPECT_EQ(picture.width, 100);
    EXPECT_EQ(picture.height, 48);
    const std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    EXPECT_GT(colours.size(), 5u) << "the menu shows no text";

    ClickAt(menu[0], kMenuExit);
    EXPECT_EQ(converter.WaitForExit(kStartDeadline), 0) << "退出 did not end the converter";
    // What was finished before the exit must be a whole image, and no file with a leading dot may
    // remain. No output at all passes too; three would mean that the exit came after the work and
    // proved nothing.
    size_t converted = 0;
    for (const auto& entry : fs::directory_iterator(output)) {
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.front(), '.') << "a partial output was left behind: " << name;
        EXPECT_FALSE(duikit::CPixelImage::LoadPng(entry.path().string()).IsEmpty()) << name << " is not a whole image";
        ++converted;
    }
    EXPECT_LT(converted, 3u) << "the conversion had ended before 退出: nothing was cut short";
    EXPECT_NE(ConverterLog().find("程序已退出！！！"), std::string::npos);
}

TEST_F(ConverterE2ETest, AFolderOfAwkwardButOrdinaryNamesConvertsEveryFile)
{
    // These are valid Linux file names whose characters mean something elsewhere: ImageMagick
    // reads [0] as a frame, png: as a format prefix and %d as a number to fill in, a leading dash
    // looks like an option, and * ? { } are wildcards to a shell.
    const char* const names[] = {
        "holiday[2020].jpg", "scan[0].png",   "IMG_1 (1).JPG", "a:b.jpg",     "png:x.jpg",
        "-dash.jpg",         "100%d.jpg",     "50% off.jpg",   "照片 一.JPG", "quote\"name.jpg",
        "apos'name.jpg",     "tab\tname.jpg", "star*.jpg",     "what?.jpg",   "brace{1}.jpg",
    };
    for (const char* name : names) {
        // The comparison is case-sensitive, and only "scan[0].png" passes it, so the other names
        // get the JPEG fixture and content always fits the extension.
        const bool png = fs::path(name).extension() == ".png";
        fs::copy_file(fs::path(PICTAVO_FIXTURE_DIR) / (png ? "quadrants.png" : "quadrants.jpg"), inputs / name);
    }
    ChildProcess converter({(program / "Pictavo.exe").string()}, environment, temp / "converter.out");
    ASSERT_TRUE(converter.Started());
    ASSERT_FALSE(WaitForMainWindow().empty()) << "no main window within the deadline";
    // Adding the folder lets the names reach the converter from the directory itself, without
    // being typed as key presses.
    ChooseInDialog(kAddFolder, inputs);
    ClickAt(WaitForMainWindow(), kStart);
    for (const char* name : names) {
        // PNG is the output type selected at start.
        const fs::path converted = output / fs::path(name).replace_extension(".png").filename();
        // EXPECT lets the loop go on after a miss, so one run reports every name that failed.
        EXPECT_TRUE(WaitForFile(converted)) << converted;
    }
    std::this_thread::sleep_for(300ms);  // the rows repaint at 100 %
    KeepScreenshot("e2e-awkward-names.png");
    CloseAndExpectCleanExit(converter);
    const std::string log = ConverterLog();
    // A finished file alone would not show an error logged on the way, so the log is searched as
    // well.
    EXPECT_EQ(log.find("Morphix file="), std::string::npos) << "a conversion failed: " << log;
}

TEST_F(ConverterE2ETest, ImageMagickNarrowedBelowTheConvertersPolicySaysSoOnceAtStart)
{
    // A policy of the machine's that takes PNG away: the converter cannot keep
    // its promise to read it, so it says at start that conversions are off.
    const fs::path policy = temp / "narrow policy";
    fs::create_directories(policy);
    std::ofstream(policy / "policy.xml")
        << "<policymap><policy domain=\"coder\" rights=\"none\" pattern=\"PNG\"/></policymap>\n";
    // A changed copy for the converter alone. The tools keep the fixture's environment, because
    // import needs PNG to save the screenshot below.
    auto narrowed = environment;
    narrowed["MAGICK_CONFIGURE_PATH"] = policy.string();
    ChildProcess converter({(program / "Pictavo.exe").string()}, narrowed, temp / "converter.out");
    ASSERT_TRUE(converter.Started());
    const auto until = std::chrono::steady_clock::now() + kStartDeadline;
    std::vector<std::string> boxes;
    // The loop waits for the box's own title, 提示, instead of the main window, which must not be
    // there yet.
    while (boxes.empty() && std::chrono::steady_clock::now() < until) {
        std::istringstream ids(Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^提示$"}));
        for (std::string id; ids >> id;)
            boxes.push_back(id);
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(boxes.size(), 1u) << "not one message box within the deadline";
    EXPECT_TRUE(MainWindows().empty()) << "the box comes before the main window";
    KeepScreenshotOf(boxes.front(), "e2e-magick-unavailable.png");
    // "确定" sits centred 53 pixels above the box's bottom edge.
    std::istringstream geometry(Tool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", boxes.front()}));
    int width = 0, height = 0;
    for (std::string line; std::getline(geometry, line);) {
        // --shell prints lines of the form NAME=value. rfind with position 0 tests only the start
        // of the line, and 6 and 7 are the lengths of "WIDTH=" and "HEIGHT=".
        if (line.rfind("WIDTH=", 0) == 0)
            width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0)
            height = std::stoi(line.substr(7));
    }
    // The point follows from the measured size, so the box may grow with its text: one of 300 x
    // 200 is clicked at 150, 147.
    ClickAt(boxes.front(), Point{width / 2, height - 53});
    EXPECT_FALSE(WaitForMainWindow().empty()) << "after the box the converter runs on";
    CloseAndExpectCleanExit(converter);
}

// With no margin and a single background colour the page is uniform, so comparing one pixel is
// enough to tell which page is showing.
std::string PlainPage(const char* colour)
{
    return std::string("<!doctype html><html><body style=\"margin:0;background:") + colour + "\"></body></html>";
}

TEST_F(ConverterE2ETest, SignInShowsTheServersPageInsideTheWindowAndRefreshLoadsItAgain)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetPage("/login", PlainPage("#ff00ff"));
    // Appended before the start. SetUp ended its text with a newline, so this becomes a line of
    // its own and still belongs to the [CONFIG] section.
    std::ofstream(program / "config.ini", std::ios::app) << "login_url=" << server.BaseUrl() << "/login\n";
    ChildProcess converter({(program / "Pictavo.exe").string()}, environment, temp / "converter.out");
    const std::string window = WaitForMainWindow();
    ASSERT_FALSE(window.empty()) << "no main window within the deadline";

    ClickAt(window, kLogin);
    EXPECT_TRUE(WaitForColourAt(window, kInsidePage, 0xFF00FF, "e2e-web-page.png")) << "the page did not show";
    // Taken while the converter lives, because orphaned children get another parent. The pid
    // serves again at the end as the id of the browser's process group.
    const std::vector<pid_t> browsers = BrowserChildren(converter.Pid());
    ASSERT_EQ(browsers.size(), 1u);

    // The page now fails: the overlay covers the page area with its error.
    ClickAt(window, kBack);
    // The body keeps its magenta colour and only the status changes to 404, so white at
    // kInsidePage can come only from something other than this page.
    server.SetPage("/login", PlainPage("#ff00ff"), 404);
    ClickAt(window, kLogin);
    EXPECT_TRUE(WaitForColourAt(window, kRefresh, kRefreshBlue, "e2e-web-page-failed.png")) << "no error overlay";
    // Checks a second point, beside the button: the overlay must cover the page area and not just
    // draw its controls. Both waits save under the same name, so the later picture remains.
    EXPECT_TRUE(WaitForColourAt(window, kInsidePage, 0xFFFFFF, "e2e-web-page-failed.png")) << "the page still shows";

    // Refresh asks the server again and shows what it answers now.
    server.SetPage("/login", PlainPage("#00ffff"));
    // The new page is cyan, so a magenta page uncovered again would not pass for a fresh load.
    ClickAt(window, kRefresh);
    EXPECT_TRUE(WaitForColourAt(window, kInsidePage, 0x00FFFF, "e2e-web-page-refreshed.png"))
        << "refresh showed nothing new";

    ClickAt(window, kClose);
    EXPECT_EQ(converter.WaitForExit(kStartDeadline), 0);
    EXPECT_TRUE(LiveGroupMembers(browsers[0]).empty()) << "the browser outlived the converter";
    // XDG_CACHE_HOME must be set for the test run, as the path is built from it. The webview
    // folder must still exist as well, since is_empty throws for a missing one; only the profiles
    // inside have to be gone.
    const fs::path profiles = fs::path(std::getenv("XDG_CACHE_HOME")) / "Pictavo" / "webview";
    EXPECT_TRUE(fs::is_empty(profiles)) << "the browser profile was left behind";
}

TEST_F(ConverterE2ETest, KillingTheConverterEndsItsBrowserWithinFiveSeconds)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetPage("/login", PlainPage("#ff00ff"));
    std::ofstream(program / "config.ini", std::ios::app) << "login_url=" << server.BaseUrl() << "/login\n";
    ChildProcess converter({(program / "Pictavo.exe").string()}, environment, temp / "converter.out");
    const std::string window = WaitForMainWindow();
    ASSERT_FALSE(window.empty()) << "no main window within the deadline";
    ClickAt(window, kLogin);
    // Fatal on failure, because killing the converter tells nothing unless its browser was really
    // running and showing the page.
    ASSERT_TRUE(WaitForColourAt(window, kInsidePage, 0xFF00FF, "e2e-web-page-before-kill.png"));
    const std::vector<pid_t> browsers = BrowserChildren(converter.Pid());
    ASSERT_EQ(browsers.size(), 1u);
    ::kill(converter.Pid(), SIGKILL);
    // SIGKILL cannot be caught, so the converter runs no clean-up of its own, and the browser's
    // whole process group has to end without its help.
    EXPECT_TRUE(WaitForGroupEnd(browsers[0], 5s)) << "browser processes outlived the killed converter";
}

TEST_F(ConverterE2ETest, WithoutABrowserSignInShowsTheErrorAndTheLogSaysWhy)
{
    // Points the browser setting at a file that does not exist. gtest makes a new fixture for each
    // test, so the change stays within this one.
    environment["PICTAVO_WEBVIEW_BROWSER"] = (temp / "no-such-browser").string();
    ChildProcess converter({(program / "Pictavo.exe").string()}, environment, temp / "converter.out");
    const std::string window = WaitForMainWindow();
    ASSERT_FALSE(window.empty()) << "no main window within the deadline";
    ClickAt(window, kLogin);
    EXPECT_TRUE(WaitForColourAt(window, kRefresh, kRefreshBlue, "e2e-web-page-no-browser.png")) << "no error overlay";
    ClickAt(window, kClose);
    EXPECT_EQ(converter.WaitForExit(kStartDeadline), 0);
    const std::string log = ConverterLog();
    // The window shows just the general error overlay; the reason is expected only in the log.
    EXPECT_NE(log.find("web view unavailable: no browser"), std::string::npos) << log;
}

TEST_F(ConverterE2ETest, ABatchRunsOnSeveralEnginesAtOnceAndQuitEndsEveryEngineAtOnce)
{
    constexpr int kBatch = 200;
    const fs::path batch = inputs / "batch";
    fs::create_directories(batch);
    // One photo is generated and then copied 199 times, which gives the names 000 to 199 without
    // running ImageMagick for each.
    MakePhoto("320x240", batch / "photo 000.jpg");
    for (int i = 1; i < kBatch; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo %03d.jpg", i);
        fs::copy_file(batch / "photo 000.jpg", batch / name);
    }
    ChildProcess converter({(program / "Pictavo.exe").string()}, environment, temp / "converter.out");
    ASSERT_TRUE(converter.Started());
    ASSERT_FALSE(WaitForMainWindow().empty()) << "no main window within the deadline";
    ChooseInDialog(kAddFolder, batch);
    // One engine per core, but at least 1 and at most 8: 4 cores give 4 and 16 give 8.
    // hardware_concurrency may return 0 when the number is unknown, which becomes 1.
    const size_t expected = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    const auto startedAhead = std::chrono::steady_clock::now() + 10s;
    while (EngineProcesses().size() < expected && std::chrono::steady_clock::now() < startedAhead)
        std::this_thread::sleep_for(20ms);
    const std::vector<pid_t> ahead = EngineProcesses();
    EXPECT_EQ(ahead.size(), expected) << "the engines start once the list has files, before Start";
    // Processor time used so far, read before Start so that the engines' start-up is left out.
    // After the batch each of them must have used more than 10 further ticks, which shows that the
    // work was shared.
    std::map<pid_t, long long> ticksBefore;
    for (pid_t pid : ahead)
        ticksBefore[pid] = ProcessorTicksOf(pid);
    ClickAt(WaitForMainWindow(), kStart);

    const auto until = std::chrono::steady_clock::now() + kConvertDeadline;
    bool shotMidway = false;
    while (CountOutputs(".png") < kBatch && std::chrono::steady_clock::now() < until) {
        // Taken once, at the first look that finds 50 or more of the 200 outputs, to show the
        // window while rows are still waiting.
        if (!shotMidway && CountOutputs(".png") >= kBatch / 4) {
            KeepScreenshot("e2e-batch-midway.png");
            shotMidway = true;
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(CountOutputs(".png"), static_cast<size_t>(kBatch)) << "the batch did not finish within a minute";
    EXPECT_EQ(EngineProcesses().size(), expected) << "one engine process per core";
    // Every engine started ahead took its share of the batch.
    for (const auto& [pid, before] : ticksBefore)
        EXPECT_GT(ProcessorTicksOf(pid), before + 10) << "engine " << pid << " converted little or nothing";
    std::this_thread::sleep_for(300ms);  // the rows repaint at 100 %
    KeepScreenshot("e2e-batch-done.png");

    // A 12-megapixel JPEG to PNG takes seconds; quit in the middle of it.
    MakePhoto("4000x3000", inputs / "big.jpg");
    // Empties the list first, so that the next Start has just the big picture to convert.
    ClickAt(WaitForMainWindow(), kClear);
    ChooseInFileDialog(inputs / "big.jpg");
    ClickAt(WaitForMainWindow(), kStart);
    const auto writing = std::chrono::steady_clock::now() + kConvertDeadline;
    // A name beginning with .pictavo- in the output folder is a conversion being written. Seen
    // before quitting, it shows that the work is under way; after quitting, none may be left.
    auto scratchShown = [&] {
        for (const auto& entry : fs::directory_iterator(output))
            if (entry.path().filename().string().rfind(".pictavo-", 0) == 0)
                return true;
        return false;
    };
    while (!scratchShown() && std::chrono::steady_clock::now() < writing)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(scratchShown()) << "the big conversion never started";
    // The pids must be noted before the click, since engines that have ended can no longer be
    // looked up by their program file.
    const std::vector<pid_t> engines = EngineProcesses();
    ClickAt(WaitForMainWindow(), kClose);
    // Far shorter than the usual 30 s, so that a converter waiting for the big picture to finish
    // is told from one that breaks it off.
    EXPECT_EQ(converter.WaitForExit(2s), 0) << "the converter did not end within 2 s of quitting";
    // exists follows the exe link, which no longer leads anywhere once the process has ended.
    for (pid_t pid : engines)
        EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid) + "/exe")) << pid;
    EXPECT_FALSE(scratchShown()) << "the big conversion's scratch file stayed";
    // The broken-off conversion must not leave a result under its final name either, where it
    // would pass for a finished one.
    EXPECT_FALSE(fs::exists(output / "big.png"));
}

}  // namespace
