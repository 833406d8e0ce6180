/*
 * Starts real programs to check launching, waiting and lookup by name. Failures are provoked with
 * paths that do not exist, and the text sent to standard error is captured and compared whole. The
 * launch call reports only success, so the lookup test finds its own child through /proc and ends
 * it when done.
 */
#include "ProcessUtils.h"

#include "Process.h"
#include "StandardError.h"
#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The running copy of `program` started by this test.
std::optional<pid_t> RunningCopyOf(const fs::path& program)
{
    for (const auto& process : platform::SnapshotProcesses()) {
        // With the error_code overload, a process that has ended or whose exe link may not be read
        // counts as no match instead of throwing.
        std::error_code error;
        if (fs::equivalent("/proc/" + std::to_string(process.pid) + "/exe", program, error))
            return process.pid;
    }
    return std::nullopt;
}

TEST(GetModuleDir, IsTheFolderOfThisProgramWithoutTrailingSlash)
{
    const std::wstring folder = GetModuleDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), L'/');
    EXPECT_TRUE(fs::equivalent(fs::path(folder), COMMON_PROCESS_TESTS_DIR));
}

TEST(LaunchProcessAndWait, GivesTheExitCode)
{
    // The odd starting value shows that the 7 was stored by the call.
    int exitCode = -99;
    EXPECT_TRUE(LaunchProcessAndWait(L"/bin/sh -c \"exit 7\"", exitCode));
    EXPECT_EQ(exitCode, 7);
}

TEST(LaunchProcessAndWait, MissingProgramGivesMinusOneAndTheDiagnostic)
{
    // Both starting values differ from the expected ones, so results left untouched would fail.
    int exitCode = 0;
    bool launched = true;
    const std::string diagnostic =
        StandardErrorOf([&] { launched = LaunchProcessAndWait(L"\"/no/such dir/Uninst.exe\" /S", exitCode); });
    EXPECT_FALSE(launched);
    EXPECT_EQ(exitCode, -1);
    EXPECT_EQ(diagnostic, "CreateProcess failed. Error: " + std::to_string(ENOENT) + "\n");
}

TEST(LaunchProcess, MissingProgramGivesTheDiagnostic)
{
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        bool launched = true;
        const std::string diagnostic =
            StandardErrorOf([&] { launched = LaunchProcess(L"/no/such/Pictavo.exe", hidden); });
        EXPECT_FALSE(launched);
        EXPECT_EQ(diagnostic, "CreateProcess failed. Error: " + std::to_string(ENOENT) + "\n");
    }
}

TEST(FindProcessByName, FindsAStartedUpdateExeByItsExactName)
{
    TempDir temp;
    const fs::path program = temp / "Update.exe";
    // The copy gives the process the name to look for, and its path in the temp folder tells it
    // from other Update.exe processes.
    fs::copy_file("/bin/sleep", program);
    ASSERT_TRUE(LaunchProcess(L"\"" + platform::Utf8ToWide(program.string()) + L"\" 30", true));
    const std::optional<pid_t> ours = RunningCopyOf(program);
    ASSERT_TRUE(ours);

    pid_t found = 0;
    EXPECT_TRUE(FindProcessByName(L"Update.exe", found));
    EXPECT_LE(found, *ours) << "lowest pid first; another Update.exe of this machine may come before ours";

    pid_t untouched = 4242;
    EXPECT_FALSE(FindProcessByName(L"update.exe", untouched));
    EXPECT_EQ(untouched, 4242) << "the id is left alone when nothing is found";

    platform::TerminateProcess(*ours);
}

}  // namespace
