// The converter as a person uses it, on a virtual display: start it, start it
// again, add files through the file dialog, convert, look at the window.
#include "ChildProcess.h"
#include "CPixelImage.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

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

class ConverterE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        environment = {{"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}};
        // The program runs from a folder of its own: config.ini and the log live beside it.
        program = temp / "Pictavo App";
        fs::create_directories(program);
        for (const char* file : {"Pictavo.exe", "pictavo-engine", "libduikit.so"})
            fs::copy_file(fs::path(PICTAVO_BIN_DIR) / file, program / file);
        output = temp / "Converted Files";
        inputs = temp / "My Photos";
        fs::create_directories(output);
        fs::create_directories(inputs);
        // The version check and the first-start report go to a closed port on this machine.
        std::ofstream(program / "config.ini") << "[CONFIG]\nout_dir=" << output.string()
                                              << "\nservice_host=127.0.0.1:9\n";
    }

    // Runs a tool to its end and returns what it printed.
    std::string Tool(const std::vector<std::string>& argv)
    {
        ChildProcess tool(argv, environment, temp / "tool.out");
        tool.WaitForExit(kToolDeadline);
        return tool.Output();
    }
    // The visible windows titled exactly "Pictavo".
    std::vector<std::string> MainWindows()
    {
        std::istringstream ids(Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Pictavo$"}));
        std::vector<std::string> found;
        for (std::string id; ids >> id;) found.push_back(id);
        return found;
    }
    std::string WaitForMainWindow()
    {
        const auto until = std::chrono::steady_clock::now() + kStartDeadline;
        while (std::chrono::steady_clock::now() < until) {
            const auto found = MainWindows();
            if (!found.empty()) return found.front();
            std::this_thread::sleep_for(100ms);
        }
        return {};
    }
    void ClickAt(const std::string& window, Point point)
    {
        Tool({"/usr/bin/xdotool", "mousemove", "--window", window, std::to_string(point.x), std::to_string(point.y),
              "click", "1"});
    }
    // How many titled windows are visible: the file dialog adds one.
    size_t VisibleTitledWindows()
    {
        std::istringstream ids(Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "."}));
        size_t count = 0;
        for (std::string id; ids >> id;) ++count;
        return count;
    }
    bool WaitForWindowCount(size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + kStartDeadline;
        while (VisibleTitledWindows() != count) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }
    // Clicks `button`, types the full path of a file or folder into the dialog
    // it opens and confirms.
    void ChooseInDialog(Point button, const fs::path& path)
    {
        const size_t before = VisibleTitledWindows();
        ClickAt(WaitForMainWindow(), button);
        ASSERT_TRUE(WaitForWindowCount(before + 1)) << "no dialog appeared";
        std::this_thread::sleep_for(500ms);  // the dialog's name box takes the keys once it has focus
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
        const std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
        EXPECT_GT(colours.size(), 20u) << "the screenshot is blank";
    }
    void KeepScreenshot(const std::string& name)
    {
        KeepScreenshotOf(WaitForMainWindow(), name);
        const duikit::CPixelImage picture =
            duikit::CPixelImage::LoadPng((fs::path(PICTAVO_ARTIFACT_DIR) / name).string());
        EXPECT_GE(picture.width, 1000);
        EXPECT_GE(picture.height, 640);
    }
    void CloseAndExpectCleanExit(ChildProcess& converter)
    {
        ClickAt(WaitForMainWindow(), kClose);
        EXPECT_EQ(converter.WaitForExit(kStartDeadline), 0);
    }
    static bool WaitForFile(const fs::path& file)
    {
        const auto until = std::chrono::steady_clock::now() + kConvertDeadline;
        while (!fs::exists(file) || fs::file_size(file) == 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // The engine processes of this test's converter, found by their program file.
    std::vector<pid_t> EngineProcesses() const
    {
        std::vector<pid_t> found;
        const fs::path engine = program / "pictavo-engine";
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code error;
            if (fs::read_symlink(entry.path() / "exe", error) == engine) found.push_back(std::stoi(name));
        }
        return found;
    }
    size_t CountOutputs(const std::string& extension) const
    {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(output)) count += entry.path().extension() == extension;
        return count;
    }
    // Makes a JPEG of the size with ImageMagick's own program.
    void MakePhoto(const std::string& size, const fs::path& file)
    {
        Tool({"/usr/bin/convert", "-size", size, "gradient:red-blue", "-quality", "90", file.string()});
        ASSERT_TRUE(fs::exists(file)) << "convert made no " << file;
    }

    VirtualDisplay display;
    TempDir temp;
    std::map<std::string, std::string> environment;
    fs::path program, output, inputs;
};

TEST_F(ConverterE2ETest, AddsFilesThroughTheDialogConvertsThemAndASecondStartHandsOver)
{
    ChildProcess first({(program / "Pictavo.exe").string()}, environment, temp / "first.out");
    ASSERT_TRUE(first.Started());
    ASSERT_FALSE(WaitForMainWindow().empty()) << "no main window within the deadline";

    ChildProcess second({(program / "Pictavo.exe").string()}, environment, temp / "second.out");
    EXPECT_EQ(second.WaitForExit(kStartDeadline), 0) << "the second start must hand over and end";
    EXPECT_EQ(MainWindows().size(), 1u) << "the second start opened a window of its own";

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
    std::string log;
    for (const auto& entry : fs::directory_iterator(program / "log")) {
        std::ifstream in(entry.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("程序已退出！！！"), std::string::npos) << log;
}

TEST_F(ConverterE2ETest, AFolderOfAwkwardButOrdinaryNamesConvertsEveryFile)
{
    const char* const names[] = {
        "holiday[2020].jpg", "scan[0].png", "IMG_1 (1).JPG", "a:b.jpg",     "png:x.jpg",      "-dash.jpg",
        "100%d.jpg",         "50% off.jpg", "照片 一.JPG",   "quote\"name.jpg", "apos'name.jpg", "tab\tname.jpg",
        "star*.jpg",         "what?.jpg",   "brace{1}.jpg",
    };
    for (const char* name : names) {
        const bool png = fs::path(name).extension() == ".png";
        fs::copy_file(fs::path(PICTAVO_FIXTURE_DIR) / (png ? "quadrants.png" : "quadrants.jpg"), inputs / name);
    }
    ChildProcess converter({(program / "Pictavo.exe").string()}, environment, temp / "converter.out");
    ASSERT_TRUE(converter.Started());
    ASSERT_FALSE(WaitForMainWindow().empty()) << "no main window within the deadline";
    ChooseInDialog(kAddFolder, inputs);
    ClickAt(WaitForMainWindow(), kStart);
    for (const char* name : names) {
        // PNG is the output type selected at start.
        const fs::path converted = output / fs::path(name).replace_extension(".png").filename();
        EXPECT_TRUE(WaitForFile(converted)) << converted;
    }
    std::this_thread::sleep_for(300ms);  // the rows repaint at 100 %
    KeepScreenshot("e2e-awkward-names.png");
    CloseAndExpectCleanExit(converter);
    std::string log;
    for (const auto& entry : fs::directory_iterator(program / "log")) {
        std::ifstream in(entry.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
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
    auto narrowed = environment;
    narrowed["MAGICK_CONFIGURE_PATH"] = policy.string();
    ChildProcess converter({(program / "Pictavo.exe").string()}, narrowed, temp / "converter.out");
    ASSERT_TRUE(converter.Started());
    const auto until = std::chrono::steady_clock::now() + kStartDeadline;
    std::vector<std::string> boxes;
    while (boxes.empty() && std::chrono::steady_clock::now() < until) {
        std::istringstream ids(Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^提示$"}));
        for (std::string id; ids >> id;) boxes.push_back(id);
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(boxes.size(), 1u) << "not one message box within the deadline";
    EXPECT_TRUE(MainWindows().empty()) << "the box comes before the main window";
    KeepScreenshotOf(boxes.front(), "e2e-magick-unavailable.png");
    // "确定" sits centred 53 pixels above the box's bottom edge.
    std::istringstream geometry(Tool({"/usr/bin/xdotool", "getwindowgeometry", "--shell", boxes.front()}));
    int width = 0, height = 0;
    for (std::string line; std::getline(geometry, line);) {
        if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
    }
    ClickAt(boxes.front(), Point{width / 2, height - 53});
    EXPECT_FALSE(WaitForMainWindow().empty()) << "after the box the converter runs on";
    CloseAndExpectCleanExit(converter);
}

TEST_F(ConverterE2ETest, ABatchRunsOnSeveralEnginesAtOnceAndQuitEndsEveryEngineAtOnce)
{
    constexpr int kBatch = 60;
    const fs::path batch = inputs / "batch";
    fs::create_directories(batch);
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
    ClickAt(WaitForMainWindow(), kStart);

    const auto until = std::chrono::steady_clock::now() + kConvertDeadline;
    size_t mostEngines = 0;
    bool shotMidway = false;
    while (CountOutputs(".png") < kBatch && std::chrono::steady_clock::now() < until) {
        mostEngines = std::max(mostEngines, EngineProcesses().size());
        if (!shotMidway && CountOutputs(".png") >= kBatch / 4) {
            KeepScreenshot("e2e-batch-midway.png");
            shotMidway = true;
        }
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(CountOutputs(".png"), static_cast<size_t>(kBatch)) << "the batch did not finish within a minute";
    const size_t expected = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    EXPECT_EQ(std::max(mostEngines, EngineProcesses().size()), expected) << "one engine process per core";
    std::this_thread::sleep_for(300ms);  // the rows repaint at 100 %
    KeepScreenshot("e2e-batch-done.png");

    // A 12-megapixel JPEG to PNG takes seconds; quit in the middle of it.
    MakePhoto("4000x3000", inputs / "big.jpg");
    ClickAt(WaitForMainWindow(), kClear);
    ChooseInFileDialog(inputs / "big.jpg");
    ClickAt(WaitForMainWindow(), kStart);
    const auto writing = std::chrono::steady_clock::now() + kConvertDeadline;
    auto scratchShown = [&] {
        for (const auto& entry : fs::directory_iterator(output))
            if (entry.path().filename().string().rfind(".pictavo-", 0) == 0) return true;
        return false;
    };
    while (!scratchShown() && std::chrono::steady_clock::now() < writing) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(scratchShown()) << "the big conversion never started";
    const std::vector<pid_t> engines = EngineProcesses();
    ClickAt(WaitForMainWindow(), kClose);
    EXPECT_EQ(converter.WaitForExit(2s), 0) << "the converter did not end within 2 s of quitting";
    for (pid_t pid : engines) EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid) + "/exe")) << pid;
    EXPECT_FALSE(scratchShown()) << "the big conversion's scratch file stayed";
    EXPECT_FALSE(fs::exists(output / "big.png"));
}

}  // namespace
