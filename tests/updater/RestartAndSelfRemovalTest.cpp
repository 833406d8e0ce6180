#include "MainExeCommand.h"
#include "SelfRemoval.h"

#include "TempDir.h"
#include "UpdateFixtures.h"

#include "CommandLine.h"
#include "PrivatePlaces.h"
#include "Process.h"
#include "SpecialFolders.h"
#include "TextEncoding.h"
#include "UpdateHandOff.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool WaitUntilGone(const fs::path& path, std::chrono::milliseconds deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (fs::exists(fs::symlink_status(path))) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST(MainExeCommandTest, AMainFolderWithBlanksStaysOneArgument)
{
    const std::wstring line = MainExeCommandLine(L"/opt/My Apps/Pictavo");
    const std::vector<std::wstring> expected{L"/opt/My Apps/Pictavo/Pictavo.exe", L"-run", L"update"};
    EXPECT_EQ(platform::SplitCommandLine(line), expected);
}

// The script is run for a stand-in process, since the real one waits for the
// process that wrote it, here the test itself. The stand-in is killed and left
// uncollected, as an updater whose parent has gone may stay for a while.
TEST(SelfRemovalTest, ScriptWaitsForTheProcessThenRemovesProgramFolderAndItself)
{
    TempDir sandbox;
    const fs::path folder = sandbox / "it's a \"temp\" $copy `x`";
    const fs::path program = folder / "Update.exe";
    WriteNestedFile(program, "updater copy");
    WriteNestedFile(folder / "libduikit.so", "library beside it");
    const fs::path script = sandbox / "_uninstall_acc.sh";
    const pid_t updater = fork();
    if (updater == 0) {
        execl("/bin/sleep", "sleep", "30", nullptr);
        _exit(127);
    }
    ASSERT_GT(updater, 0);
    WriteNestedFile(script, ComposeSelfRemovalScript(updater, program.string(), folder.string(), script.string()));

    ASSERT_TRUE(platform::StartProcess(L"/bin/sh " + platform::QuoteArgument(script.wstring())).started());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(fs::exists(program)) << "removed while the process still ran";

    kill(updater, SIGKILL);
    EXPECT_TRUE(WaitUntilGone(folder, 10s));
    EXPECT_TRUE(WaitUntilGone(script, 10s));
    EXPECT_TRUE(fs::exists(sandbox.path())) << "only the updater's own folder goes";
    waitpid(updater, nullptr, 0);
}

// Only the private copy the converter made may remove itself: an updater run
// from anywhere else would take that folder, whoever made it, with it.
TEST(SelfRemovalTest, RefusesUnlessTheUpdaterRunsFromItsPrivateCopy)
{
    TempDir sandbox;
    const fs::path privateCopy = platform::WideToUtf8(PrivateUpdaterFolder());
    const struct {
        const char* trap;
        fs::path program;
        fs::path mainFolder;
    } cases[] = {
        {"updater inside the installation", sandbox / "app/Update.exe", sandbox / "app"},
        {"installation below the updater's folder", sandbox / "Update.exe", sandbox / "app"},
        {"updater in the shared temporary folder's VelaUpdate",
         platform::WideToUtf8(platform::GetTemporaryFolder()) + "VelaUpdate/Update.exe", sandbox / "app"},
        {"private copy that holds the installation", privateCopy / "Update.exe", privateCopy / "app"},
    };
    const fs::path script = platform::WideToUtf8(SelfRemovalScriptPath());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        WriteNestedFile(c.program, "updater");
        EXPECT_FALSE(StartSelfRemoval(c.program.wstring(), c.mainFolder.wstring()));
        EXPECT_FALSE(fs::exists(script));
        EXPECT_TRUE(fs::exists(c.program));
    }
}

}  // namespace
