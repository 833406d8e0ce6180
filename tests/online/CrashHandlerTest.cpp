/*
 * Lets a separate probe program crash, because a crash ends the process it happens in, and then
 * checks the files left in the probe's folder. The crashing process writes a report named after
 * the program with .dmp added, and a freshly started one leaves the notice text in notice.txt. The
 * last test asks the handler inside the test process itself, which did not start after a crash.
 */
#include "CCrashHandler.h"
#include "Process.h"
#include "ProgramFiles.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

TEST(CrashHandlerTest, CrashWritesTheReportBesideTheProgramAndTheFreshStartShowsTheNotice)
{
    const struct {
        const char* mode;
        int signal;
        const char* reportText;
        bool reportPathBlocked;  // a folder sits where the report would go
    } cases[] = {
        {"null", SIGSEGV, "signal: 11 SIGSEGV", false},
        {"terminate", SIGABRT, "reason: std::terminate", false},
        {"null", SIGSEGV, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.reportPathBlocked ? ", report cannot be written" : ""));
        // A new folder in each round, so that a notice from the round before cannot end the wait
        // below.
        TempDir dir;
        const fs::path program = PlaceProgram(CRASH_PROBE_PATH, dir.path(), "crash_probe.exe");
        const fs::path report = dir / "crash_probe.exe.dmp";
        // Either the report's place is blocked by a folder, or it holds an older report whose text
        // must be gone afterwards, which tells replacing from appending.
        if (c.reportPathBlocked)
            fs::create_directory(report);  // even root cannot open a folder for writing
        else
            WriteTextFile(report, "an older report");
        int exitCode = 0;

        ASSERT_TRUE(platform::RunProcessAndWait(QuotedCommandLine(AnsiToWide(program.string()),
                                                                  AnsiToWide(dir.path().string()), AnsiToWide(c.mode)),
                                                exitCode)
                        .started());

        // 128 plus the signal number is the usual form: 139 for SIGSEGV (11) and 134 for SIGABRT
        // (6).
        EXPECT_EQ(exitCode, 128 + c.signal) << "the crashed process ends with its signal";
        const fs::path notice = dir / "notice.txt";
        // The notice comes from another process than the one waited for above, so it may appear
        // later.
        ASSERT_TRUE(WaitFor([&] { return fs::exists(notice); })) << "no notice process ran";
        const std::wstring expected =
            c.reportPathBlocked ? CCrashHandler::kReportFailedNotice : CCrashHandler::kReportWrittenNotice;
        // The second line is the mode, so the argument of the crashed run has to reach the fresh
        // start as well.
        EXPECT_EQ(ReadTextFile(notice), WideToAnsi(expected) + "\n" + c.mode + "\n");
        if (c.reportPathBlocked) {
            EXPECT_TRUE(fs::is_directory(report));
        } else {
            const std::string text = ReadTextFile(report);
            EXPECT_THAT(text, HasSubstr(c.reportText));
            EXPECT_THAT(text, HasSubstr("backtrace:\n"));
            EXPECT_THAT(text, ::testing::Not(HasSubstr("an older report")));
        }
    }
}

TEST(CrashHandlerTest, NormalStartHasNoNotice)
{
    EXPECT_FALSE(CCrashHandler::TakeCrashNotice().has_value());
}

}  // namespace
