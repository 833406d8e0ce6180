/*
 * Checks starting, waiting for, finding and ending programs, using real children. Most launch
 * tests run small shell scripts that judge their own surroundings and answer through the exit
 * code, which RunProcessAndWait hands back. The search and termination tests start copies of sleep
 * through the fixture, which records their pids and ends them when the test is over. Where a test
 * changes the state of the whole test process, such as its working folder or signal handling, it
 * puts that back before an assertion can leave the test.
 */
#include "Process.h"

#include "ChildProcess.h"
#include "CommandLine.h"
#include "EnvironmentScope.h"
#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::FindProcessByExeName;
using platform::LaunchResult;
using platform::RunProcessAndWait;
using platform::StartProcess;
using platform::TerminateProcess;

// Makes the path a single word of a command line, even if the temporary folder's name contains
// spaces.
std::wstring Quoted(const fs::path& path)
{
    return platform::QuoteArgument(platform::Utf8ToWide(path.string()));
}

// "/bin/sh -c <script>", the script quoted for the splitter.
std::wstring ShellLine(const std::wstring& script)
{
    return L"/bin/sh -c " + platform::QuoteArgument(script);
}

// A zombie still counts as running here, because its /proc entry stays until the parent collects
// it. The tests use that to see whether a child was reaped.
bool IsRunning(pid_t pid)
{
    return fs::exists("/proc/" + std::to_string(pid));
}

// Programs under names of our choosing are copies of sleep. Names carry our
// pid, so test runs side by side never find each other's programs.
class ProcessTest : public ::testing::Test {
protected:
    // The ending ".exe" is four characters long, which the case with a shortened name in
    // FindsProgramsByExactFileName counts on.
    static std::string Named(const std::string& stem) { return stem + "-" + std::to_string(getpid()) + ".exe"; }
    static std::wstring Wide(const std::string& text) { return platform::Utf8ToWide(text); }

    // Runs after a failed assertion too, so no sleeper outlives its test by the rest of its 30
    // seconds.
    ~ProcessTest() override
    {
        for (pid_t pid : m_started)
            TerminateProcess(pid);
    }

    pid_t StartCopyOfSleep(const std::string& fileName)
    {
        // An existing copy is used again, so two calls with the same name give two processes of
        // one file.
        const fs::path program = m_temp / fileName;
        if (!fs::exists(program))
            fs::copy_file("/bin/sleep", program);
        const LaunchResult result = StartProcess(Quoted(program) + L" 30");
        // A failed start is reported but does not stop the helper, since a fatal assertion can't
        // be used in a function that returns a value.
        EXPECT_TRUE(result.started()) << fileName << ": " << result.error;
        m_started.push_back(result.pid);
        return result.pid;
    }

    TempDir m_temp;
    std::vector<pid_t> m_started;
};

TEST_F(ProcessTest, RunAndWaitGivesTheExitCode)
{
    // A program ended by a signal counts as 128 plus the signal number, as in a shell: SIGKILL is
    // 9, so the last row expects 137.
    const struct {
        std::wstring script;
        int exitCode;
    } cases[] = {
        {L"exit 0", 0},
        {L"exit 7", 7},
        {L"exit 255", 255},
        {L"kill -KILL $$", 128 + SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        int exitCode = -99;
        const LaunchResult result = RunProcessAndWait(ShellLine(c.script), exitCode);
        ASSERT_TRUE(result.started()) << result.error;
        EXPECT_GT(result.pid, 0);
        EXPECT_EQ(exitCode, c.exitCode);
    }
}

TEST_F(ProcessTest, ArgumentsArriveExactlyAsQuoted)
{
    const std::wstring arguments[] = {L"",          L"a b", L"tab\there", LR"(a"b)", LR"(a\)", LR"(\\server\share\)",
                                      L"照片 1.png"};
    for (const std::wstring& argument : arguments) {
        SCOPED_TRACE(argument);
        // The expected text travels in the environment, untouched by the quoting under test, so a
        // quoting mistake can't alter both sides alike.
        EnvironmentScope expected("EXPECTED", platform::WideToUtf8(argument));
        int exitCode = -1;
        // After the script, "sh" becomes $0 and the argument $1. The count check catches an
        // argument that was split or dropped, the comparison one that was changed.
        const std::wstring line =
            ShellLine(LR"([ $# -eq 1 ] && [ "$1" = "$EXPECTED" ])") + L" sh " + platform::QuoteArgument(argument);
        ASSERT_TRUE(RunProcessAndWait(line, exitCode).started());
        EXPECT_EQ(exitCode, 0);
    }
}

// Arguments go to the program as they are (no splitting, no shell), the
// extra variables win over ours, and only standard output is captured.
TEST_F(ProcessTest, CapturedRunKeepsArgumentsAndAddsVariables)
{
    EnvironmentScope ours("PICTAVO_PROBE", "ours");
    EnvironmentScope kept("PICTAVO_KEPT", "kept");
    // printf repeats its format for each argument, so every value ends in a bar and an empty or
    // split one would show. The noise goes to standard error and must not turn up in the output.
    const std::string script = R"(printf '%s|' "$@" "$PICTAVO_PROBE" "$PICTAVO_KEPT"; echo noise >&2; exit 3)";
    std::string output;
    int exitCode = -1;
    const LaunchResult result = platform::RunProgramCapturingOutput(
        {"/bin/sh", "-c", script, "sh", "-x", "a b", "$HOME", "\\"}, output, exitCode, {"PICTAVO_PROBE=given"});
    ASSERT_TRUE(result.started()) << result.error;
    EXPECT_EQ(exitCode, 3);
    EXPECT_EQ(output, "-x|a b|$HOME|\\|given|kept|");

    // 300000 bytes are more than a Linux pipe holds by default. The reader must keep the first
    // 1000 and still drain the rest, or tr could never finish with exit code 0. The output of the
    // first run must be gone as well.
    const std::string many(300000, 'y');
    ASSERT_TRUE(platform::RunProgramCapturingOutput({"/bin/sh", "-c", R"(head -c 300000 /dev/zero | tr '\0' y)"},
                                                    output, exitCode, {}, 1000)
                    .started());
    EXPECT_EQ(exitCode, 0) << "the child must not block on a full pipe";
    EXPECT_EQ(output, many.substr(0, 1000));
}

TEST_F(ProcessTest, ChildrenShareOurWorkingFolder)
{
    const fs::path before = fs::current_path();
    fs::current_path(m_temp.path());
    // pwd -P prints the path with links resolved, so the expected text has to be canonical too.
    EnvironmentScope expected("EXPECTED", fs::canonical(m_temp.path()).string());
    int exitCode = -1;
    const LaunchResult result = RunProcessAndWait(ShellLine(LR"sh([ "$(pwd -P)" = "$EXPECTED" ])sh"), exitCode);
    // Restored before the assertions, which may leave the test; otherwise later tests would run in
    // a folder that no longer exists.
    fs::current_path(before);
    ASSERT_TRUE(result.started());
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ProcessTest, ChildrenGetNoOpenFilesOfOurs)
{
    const int leaky = open("/dev/null", O_RDONLY);  // no O_CLOEXEC on purpose
    ASSERT_GE(leaky, 0);
    int exitCode = -1;
    // The shell looks for the descriptor number in its own /proc entry and exits 0 only if it is
    // not open there.
    const std::wstring script = L"[ ! -e /proc/$$/fd/" + std::to_wstring(leaky) + L" ]";
    const LaunchResult result = RunProcessAndWait(ShellLine(script), exitCode);
    close(leaky);
    ASSERT_TRUE(result.started());
    EXPECT_EQ(exitCode, 0) << "descriptor " << leaky << " reached the child";
}

TEST_F(ProcessTest, ChildrenStartWithDefaultSignalHandling)
{
    // A shell that inherited an ignored or blocked SIGTERM would survive it and exit 0.
    const struct {
        const char* trap;
        // Switches the condition on or off for the test process itself. Both an ignored signal and
        // a blocked one survive exec, so the launcher has to reset each in the child.
        void (*arrange)(bool on);
    } cases[] = {
        {"ignored", [](bool on) { std::signal(SIGTERM, on ? SIG_IGN : SIG_DFL); }},
        {"blocked",
         [](bool on) {
             sigset_t set;
             sigemptyset(&set);
             sigaddset(&set, SIGTERM);
             pthread_sigmask(on ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        c.arrange(true);
        int exitCode = -1;
        const LaunchResult result = RunProcessAndWait(ShellLine(L"kill -TERM $$; exit 0"), exitCode);
        // Put back before the assertion can leave the test. The expected code is 128 + 15 = 143,
        // the shell ended by SIGTERM.
        c.arrange(false);
        ASSERT_TRUE(result.started());
        EXPECT_EQ(exitCode, 128 + SIGTERM);
    }
}

TEST_F(ProcessTest, ReportsWhyNothingStarted)
{
    const fs::path notExecutable = m_temp / "plain.txt";
    WriteTextFile(notExecutable, "text");
    // Separates a line that names a program which can't be found (ENOENT) from one that holds no
    // word at all (EINVAL). The quoted empty word in "\"\" arg" is still a word, so it belongs to
    // the first kind.
    const struct {
        std::wstring line;
        int error;
    } cases[] = {
        {L"/no/such/program", ENOENT},
        {L"\"/no/such dir/Setup.exe\" /S", ENOENT},
        {L"no-such-program-on-the-path", ENOENT},
        {L"\"\" arg", ENOENT},
        {Quoted(notExecutable), EACCES},
        {L"", EINVAL},
        {L"   ", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A value no program can return, so the check below shows that a failed start leaves the
        // variable alone.
        int exitCode = -99;
        LaunchResult result = RunProcessAndWait(c.line, exitCode);
        EXPECT_FALSE(result.started());
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(exitCode, -99) << "no exit code without a process";
        result = StartProcess(c.line);
        EXPECT_FALSE(result.started());
        EXPECT_EQ(result.error, c.error);
    }
}

TEST_F(ProcessTest, FindsProgramsByExactFileName)
{
    const pid_t pid = StartCopyOfSleep(Named("Probe"));
    // The rows that must fail differ in letter case, lack the first letter, end in an extra space,
    // drop ".exe" or give the whole path. The match is on the complete file name only.
    const struct {
        std::wstring name;
        bool found;
    } cases[] = {
        {Wide(Named("Probe")), true},
        {Wide(Named("probe")), false},
        {Wide(Named("PROBE")), false},
        {Wide(Named("Probe")).substr(1), false},
        {Wide(Named("Probe")) + L" ", false},
        {Wide(Named("Probe")).substr(0, Named("Probe").size() - 4), false},
        {Wide((m_temp / Named("Probe")).string()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<pid_t> found = FindProcessByExeName(c.name);
        EXPECT_EQ(found.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ(found, pid);
        }
    }
}

TEST_F(ProcessTest, FindsTheLowestPidFirst)
{
    const pid_t first = StartCopyOfSleep(Named("Twin"));
    const pid_t second = StartCopyOfSleep(Named("Twin"));
    // Pids can wrap around, so the process started first need not have the lower one.
    EXPECT_EQ(FindProcessByExeName(Wide(Named("Twin"))), std::min(first, second));
}

TEST_F(ProcessTest, ProgramsKeepTheirNameWhenTheirFileIsDeleted)
{
    const pid_t replaced = StartCopyOfSleep(Named("Replaced"));
    // Linux adds " (deleted)" to the program path it reports for a process whose file is gone. The
    // search must still find it under the plain name.
    fs::remove(m_temp / Named("Replaced"));
    EXPECT_EQ(FindProcessByExeName(Wide(Named("Replaced"))), replaced);

    // A file really named like the kernel's mark keeps its full name.
    const pid_t odd = StartCopyOfSleep(Named("Odd") + " (deleted)");
    EXPECT_EQ(FindProcessByExeName(Wide(Named("Odd") + " (deleted)")), odd);
    // The mark may be dropped only when the file is really gone; this file exists, so the shorter
    // name must find nothing.
    EXPECT_FALSE(FindProcessByExeName(Wide(Named("Odd"))));

    const auto snapshot = platform::SnapshotProcesses();
    EXPECT_TRUE(
        std::is_sorted(snapshot.begin(), snapshot.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; }));
    const auto entry = std::find_if(snapshot.begin(), snapshot.end(), [&](const auto& e) { return e.pid == replaced; });
    ASSERT_NE(entry, snapshot.end());
    EXPECT_EQ(entry->exeName, Named("Replaced"));
}

TEST_F(ProcessTest, TerminateEndsTheProcessAndItIsReaped)
{
    const pid_t pid = StartCopyOfSleep(Named("Victim"));
    ASSERT_TRUE(IsRunning(pid));
    EXPECT_TRUE(TerminateProcess(pid));
    // The process ends and is collected a moment after the signal, so this polls instead of
    // looking once.
    EXPECT_TRUE(WaitUntil([&] { return !IsRunning(pid); })) << "killed child " << pid << " was not reaped";
    EXPECT_FALSE(FindProcessByExeName(Wide(Named("Victim"))));
}

TEST_F(ProcessTest, TerminateRefusesGroupAndBroadcastIds)
{
    // In a process group of its own, a refusal that fails kills only the probe.
    const pid_t probe = fork();
    ASSERT_GE(probe, 0);
    if (probe == 0) {
        // kill takes 0 as the caller's own process group and a negative number as the group of
        // that id. With the probe leading its own group, both ids reach only itself.
        setpgid(0, 0);
        const bool killedSomething = TerminateProcess(0) || TerminateProcess(-getpid());
        // Leaves without running the exit handlers and buffered output copied from the test
        // program by fork.
        _exit(killedSomething ? 1 : 0);
    }
    int status = 0;
    // Polling with WNOHANG keeps a stuck probe from hanging the whole run.
    ASSERT_TRUE(WaitUntil([&] { return waitpid(probe, &status, WNOHANG) == probe; }));
    ASSERT_TRUE(WIFEXITED(status)) << "the probe was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ProcessTest, NoChildIsLeftAZombie)
{
    // A zombie keeps its /proc entry; only a reaped child loses it.
    std::vector<pid_t> pids;
    // These are started and never waited for by the test, so collecting them is up to the code
    // that started them.
    for (int i = 0; i < 20; ++i) {
        const LaunchResult result = StartProcess(L"/bin/true");
        ASSERT_TRUE(result.started());
        pids.push_back(result.pid);
    }
    const bool reaped = WaitUntil([&] { return std::none_of(pids.begin(), pids.end(), IsRunning); });
    EXPECT_TRUE(reaped) << "started children were left as zombies";

    int exitCode = -1;
    const LaunchResult waited = RunProcessAndWait(L"/bin/true", exitCode);
    ASSERT_TRUE(waited.started());
    // No polling here: RunProcessAndWait must have collected the child by the time it returns.
    EXPECT_FALSE(IsRunning(waited.pid));
}

}  // namespace
