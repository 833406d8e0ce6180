// The converter started with an update package waiting, when the updater
// cannot take over: it starts as usual, so a broken hand-over never locks the
// user out of the program.
#include "ChildProcess.h"
#include "ProgramFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A titled window of the kit listens on a socket "wnd-..." in the runtime folder.
std::vector<fs::path> WindowSockets()
{
    std::vector<fs::path> sockets;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(std::getenv("XDG_RUNTIME_DIR")) / "pictavo", error))
        if (entry.path().filename().string().starts_with("wnd-"))
            sockets.push_back(entry.path());
    return sockets;
}

bool AWindowIsOpen()
{
    return !WindowSockets().empty();
}

TEST(LockOutE2ETest, TheConvertersWindowAppearsWhenTheUpdaterCannotTakeOver)
{
    const struct {
        const char* trap;
        std::function<void(const fs::path& program)> arrange;
    } cases[] = {
        {"updater copy impossible", [](const fs::path& program) { fs::create_directory(program / "Update.exe"); }},
        {"updater missing", [](const fs::path&) {}},
        {"updater that exits at once",
         [](const fs::path& program) { PlaceProgram("/bin/true", program, "Update.exe"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        for (const fs::path& stale : WindowSockets())  // left by the killed converter of the row before
            fs::remove(stale);
        TempDir temp;
        const fs::path program = temp / "Pictavo App";
        fs::create_directories(program / "Update");
        for (const char* file : {"Pictavo.exe", "libduikit.so"})
            PlaceProgram(fs::path(PICTAVO_BIN_DIR) / file, program, file);
        c.arrange(program);
        std::ofstream(program / "Update/Update.zip") << std::string(200, 'z');
        std::ofstream(program / "Update/update.ini") << "[CONFIG]\nversion_str=1.0.0.9\n";
        // The version check goes to a closed port on this machine.
        std::ofstream(program / "config.ini") << "[CONFIG]\nservice_host=127.0.0.1:9\n";

        ChildProcess converter({(program / "Pictavo.exe").string()}, {{"QT_QPA_PLATFORM", "offscreen"}},
                               temp / "converter.out");

        EXPECT_TRUE(WaitFor(AWindowIsOpen, 30s)) << "the converter locked itself out";
        EXPECT_EQ(converter.WaitForExit(0ms), -1) << "the converter ended";
    }
}

}  // namespace
