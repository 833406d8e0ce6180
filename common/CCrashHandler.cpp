/*
 * Catches fatal signals, writes a text report with a backtrace, starts the program again to tell
 * the user, and lets the crashed process die of its signal. The constructor fills the globals
 * below with paths, arguments and an alternate stack before it installs the handlers, because the
 * handler only reads what is ready. A crash then runs from OnFatalSignal through WriteReport and
 * StartNoticeProcess to DieWith. The two processes communicate through environment variables,
 * which TakeCrashNotice reads and removes in the new one.
 */
#include "CCrashHandler.h"

#include "RetryIo.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Everything the signal handler needs is prepared at installation, so that
// the handler itself only calls async-signal-safe functions and allocates
// nothing: the heap may be what crashed.

constexpr char kReportVariable[] = "PICTAVO_CRASH_REPORT";
constexpr char kWrittenVariable[] = "PICTAVO_CRASH_REPORT_WRITTEN";
constexpr char kWrittenYes[] = "PICTAVO_CRASH_REPORT_WRITTEN=1";
constexpr char kWrittenNo[] = "PICTAVO_CRASH_REPORT_WRITTEN=0";

// The position in this list is also the index into g_previousActions, for saving as well as
// restoring.
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
constexpr int kMaxFrames = 64;
constexpr size_t kMaxEnvironment = 1024;
constexpr size_t kAlternateStackBytes = 64 * 1024;

std::string g_programPath;
std::string g_reportPath;
std::string g_reportAssignment;  // "PICTAVO_CRASH_REPORT=<report path>"
std::vector<char> g_argumentBytes;
std::vector<char*> g_arguments;
bool g_startNoticeProcess = false;
std::array<struct sigaction, kFatalSignals.size()> g_previousActions{};
std::terminate_handler g_previousTerminate = nullptr;
std::vector<char> g_alternateStack;

std::atomic<bool> g_crashing{false};
std::atomic<bool> g_terminateCalled{false};
// The three extra slots hold the two notice variables and the closing null pointer.
std::array<char*, kMaxEnvironment + 3> g_noticeEnvironment{};

std::string ReadProgramPath()
{
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path, which later turns the notice process off.
    return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

// The arguments as the program received them, to start the notice process with.
void ReadArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    g_argumentBytes.assign(std::istreambuf_iterator<char>(file), {});
    // The extra zero ends the last argument even if the file could not be read or lacks one. The
    // loop stops before it: "a\0b\0" plus this byte is 5 long, arguments start at 0 and 2, and
    // start = 4 fails 4 + 1 < 5.
    g_argumentBytes.push_back('\0');
    g_arguments.clear();
    for (size_t start = 0; start + 1 < g_argumentBytes.size();) {
        // These pointers lead into g_argumentBytes, so that buffer must not change after this
        // function.
        g_arguments.push_back(&g_argumentBytes[start]);
        start += std::strlen(&g_argumentBytes[start]) + 1;
    }
    if (g_arguments.empty())
        g_arguments.push_back(g_programPath.data());
    g_arguments.push_back(nullptr);
}

bool WriteText(int fd, const char* text)
{
    return platform::WriteAll(fd, text, std::strlen(text));
}

// Fills the buffer from its end, since the lowest digit comes out first: 255 in base 16 stores 'f'
// twice and writes "ff". The do loop runs once even for 0, which gives "0". The buffer holds 32
// digits, enough for a 64-bit value in base 10 or 16.
bool WriteNumber(int fd, unsigned long long value, unsigned base)
{
    char digits[32];
    size_t count = 0;
    do {
        digits[sizeof(digits) - 1 - count++] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0 && count < sizeof(digits));
    return platform::WriteAll(fd, digits + sizeof(digits) - count, count);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGSYS:
        return "SIGSYS";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return "?";
    }
}

bool WriteReport(int signal, const siginfo_t* info)
{
    // O_TRUNC replaces an older report, and O_NOFOLLOW makes the open fail if the path is a
    // symbolic link.
    const int fd = open(g_reportPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteText(fd, "signal: ") && WriteNumber(fd, static_cast<unsigned>(signal), 10) && WriteText(fd, " ") &&
              WriteText(fd, SignalName(signal)) && WriteText(fd, "\naddress: 0x") &&
              WriteNumber(fd, reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr), 16) &&
              WriteText(fd, "\nthread: ") && WriteNumber(fd, static_cast<unsigned long long>(gettid()), 10) &&
              WriteText(fd, "\n");
    if (ok && g_terminateCalled)
        ok = WriteText(fd, "reason: std::terminate\n");
    ok = ok && WriteText(fd, "backtrace:\n");
    if (ok) {
        void* frames[kMaxFrames];
        backtrace_symbols_fd(frames, backtrace(frames, kMaxFrames), fd);
    }
    // The file is closed whatever happened before, and a failing close also counts as a report
    // that was not written.
    return close(fd) == 0 && ok;
}

bool IsNoticeVariable(const char* entry)
{
    // kReportVariable is a prefix of kWrittenVariable, so this one comparison matches both. The -
    // 1 leaves the terminating zero out of it.
    return std::strncmp(entry, kReportVariable, sizeof(kReportVariable) - 1) == 0;
}

void StartNoticeProcess(bool reportWritten)
{
    size_t count = 0;
    // Inherited notice variables are left out so that the new values below are the only ones. The
    // limit of 1024 entries keeps the last index written at 1026, within the array of 1027.
    for (char** entry = environ; entry && *entry && count < kMaxEnvironment; ++entry)
        if (!IsNoticeVariable(*entry))
            g_noticeEnvironment[count++] = *entry;
    g_noticeEnvironment[count++] = g_reportAssignment.data();
    g_noticeEnvironment[count++] = const_cast<char*>(reportWritten ? kWrittenYes : kWrittenNo);
    g_noticeEnvironment[count] = nullptr;

    // The bare system call runs no fork handlers, which could wait on a lock
    // the crash left taken, and gives the child a copy of the crashed stack
    // rather than a share of it.
    if (syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr) == 0) {
        sigset_t nothingBlocked;
        // The signal mask survives execve, so without this the new program would start with the
        // crashed signal blocked.
        sigemptyset(&nothingBlocked);
        sigprocmask(SIG_SETMASK, &nothingBlocked, nullptr);  // the crashed signal is blocked here
        execve(g_programPath.c_str(), g_arguments.data(), g_noticeEnvironment.data());
        // Reached only if execve fails. _exit skips exit handlers and destructors, which must not
        // run in a copy of the crashed process.
        _exit(127);
    }
}

// Ends the process with the signal itself, as it would have without us.
void DieWith(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // The signal stays blocked while its own handler runs, so it is delivered with the default
    // action once OnFatalSignal returns.
    raise(signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    // The exchange lets only the first crash write a report and start a process. A later fatal
    // signal that gets here goes straight to DieWith, so a fault during reporting cannot loop.
    if (!g_crashing.exchange(true)) {
        const bool written = WriteReport(signal, info);
        if (g_startNoticeProcess)
            StartNoticeProcess(written);
    }
    DieWith(signal);
}

[[noreturn]] void OnTerminate()
{
    // Set before abort, whose SIGABRT leads to OnFatalSignal, so that WriteReport can add the
    // reason line.
    g_terminateCalled = true;
    std::abort();
}

}  // namespace

CCrashHandler::CCrashHandler()
{
    // The path comes first: the report path, its assignment and the fallback argument in
    // ReadArguments are all built from it.
    g_programPath = ReadProgramPath();
    g_reportPath = g_programPath + ".dmp";
    g_reportAssignment = std::string(kReportVariable) + "=" + g_reportPath;
    ReadArguments();
    // A process that finds the variable set was itself started after a crash and must not start
    // another. The answer is fixed here, so construct the object before TakeCrashNotice removes
    // the variable.
    g_startNoticeProcess = !g_programPath.empty() && std::getenv(kReportVariable) == nullptr;

    // The first call loads the unwinder, which allocates; later calls do not.
    void* warmUp[1];
    backtrace(warmUp, 1);

    // A stack overflow leaves no stack to run the handler on.
    g_alternateStack.resize(kAlternateStackBytes);
    stack_t alternate{};
    alternate.ss_sp = g_alternateStack.data();
    alternate.ss_size = g_alternateStack.size();
    sigaltstack(&alternate, nullptr);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK makes the handler use the alternate stack, and SA_SIGINFO passes it the siginfo_t
    // that holds the fault address.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kFatalSignals.size(); ++i)
        sigaction(kFatalSignals[i], &action, &g_previousActions[i]);
    g_previousTerminate = std::set_terminate(OnTerminate);
}

CCrashHandler::~CCrashHandler()
{
    std::set_terminate(g_previousTerminate);
    for (size_t i = 0; i < kFatalSignals.size(); ++i)
        sigaction(kFatalSignals[i], &g_previousActions[i], nullptr);
}

std::optional<std::wstring> CCrashHandler::TakeCrashNotice()
{
    if (!std::getenv(kReportVariable))
        return std::nullopt;
    const char* written = std::getenv(kWrittenVariable);
    const bool reportWritten = written && std::strcmp(written, "1") == 0;
    // Removing both variables makes a second call return nothing and keeps them from processes
    // started later.
    unsetenv(kReportVariable);
    unsetenv(kWrittenVariable);
    return std::wstring(reportWritten ? kReportWrittenNotice : kReportFailedNotice);
}
