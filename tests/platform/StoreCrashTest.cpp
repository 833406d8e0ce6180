// Writers of both stores are killed with SIGKILL at random moments; after
// every kill the files must hold exactly the old or the new content, and the
// next write must leave no temporary file behind. Two processes writing
// different entries at once must lose none of them.
#include "EnvironmentScope.h"
#include "KeyValues.h"
#include "Profile.h"
#include "Registry.h"
#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <poll.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int kKills = 200;
#ifdef __SANITIZE_ADDRESS__
// Unoptimised and instrumented, a write of a 2,000-line file costs some 15 ms,
// and the parsing before each write grows so much that few kills land between
// creating the temporary file and renaming it. The sanitizer run is there for
// memory errors; the full count and the check that kills did land inside
// writes belong to the normal build.
constexpr int kWritesPerProcess = 250;
constexpr bool kExpectKillsInsideWrites = false;
#else
constexpr int kWritesPerProcess = 1000;
constexpr bool kExpectKillsInsideWrites = true;
#endif
constexpr int kCalibrationWrites = 5;
constexpr auto kChildDeadline = std::chrono::seconds(90);

std::set<std::string> FolderEntries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Large enough that a torn write would show; `lineBreaks` adds the characters
// the key store has to escape.
std::wstring Payload(long n, bool lineBreaks)
{
    std::wstring text = L"n=" + std::to_wstring(n) + L" ";
    for (int i = 0; i < 400; ++i)
        text += lineBreaks ? L"row\\=\n" + std::to_wstring(n + i) : L"cell " + std::to_wstring(n + i);
    return text;
}

long CounterOf(const std::wstring& payload)
{
    return payload.starts_with(L"n=") ? std::stol(payload.substr(2)) : -1;
}

// The child only runs store functions and leaves through _exit, never back
// into the test framework. It writes one byte to `ready` before its loop.
pid_t Fork(const std::function<int(int ready)>& body)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        _exit(body(pipeFds[1]));
    }
    close(pipeFds[1]);
    pollfd ready{pipeFds[0], POLLIN, 0};
    const bool started = poll(&ready, 1, 10000) == 1;
    close(pipeFds[0]);
    if (!started && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

void SignalReady(int ready)
{
    const char byte = 1;
    [[maybe_unused]] const auto ignored = write(ready, &byte, 1);
    close(ready);
}

void KillAfter(pid_t pid, std::chrono::microseconds delay)
{
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The exit code of the child, or -1 when it did not finish in time.
int WaitBounded(pid_t pid)
{
    const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

// The stores still fsync, but on tmpfs that costs nothing. What these tests
// check is survival of a killed process, which rests on rename alone; on a
// busy disk their thousands of fsyncs would take minutes.
std::string FastTempFolder()
{
    const char* current = std::getenv("TMPDIR");
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : current ? current : "/tmp";
}

class StoreCrashTest : public ::testing::Test {
protected:
    std::chrono::microseconds RandomDelay()
    {
        return std::chrono::microseconds(std::uniform_int_distribution<int>(0, m_longestDelayUs)(m_random));
    }

    // A forked writer can be much slower than the calibration on a busy
    // machine: a kill that finds no new write lengthens the window, one after
    // several writes shortens it, so the kills keep landing around a write.
    void FollowWriter(long writesDone)
    {
        if (writesDone == 0)
            m_longestDelayUs = std::min(100'000, m_longestDelayUs * 5 / 4 + 1);
        else if (writesDone > 3)
            m_longestDelayUs = std::max(500, m_longestDelayUs * 4 / 5);
    }

    // Writes 1..kCalibrationWrites and spreads the kills over about three
    // writes' time, however fast this build and this disk are.
    void CalibrateKillDelay(const std::function<void(long n)>& write)
    {
        const auto start = std::chrono::steady_clock::now();
        for (long n = 1; n <= kCalibrationWrites; ++n)
            write(n);
        const auto perWrite =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) /
            kCalibrationWrites;
        m_longestDelayUs = std::max(500, 3 * static_cast<int>(perWrite.count()));
    }

    EnvironmentScope m_temp{"TMPDIR", FastTempFolder()};
    TempDir m_dir;
    EnvironmentScope m_root{"PICTAVO_REGISTRY_DIR", (m_dir / "registry").string()};
    std::mt19937 m_random{20240611};
    int m_longestDelayUs = 500;
};

std::string ExpectedConfig(long n)
{
    return "; Pictavo settings\n[CONFIG]\nLogLevel=1\ncounter=" + WideToUtf8(Payload(n, false)) +
           "\n\n; identity\n[MACHINE]\nMachineId=abc\n";
}

TEST_F(StoreCrashTest, KilledProfileWriterLeavesOldOrNewContent)
{
    const fs::path file = m_dir / "config.ini";
    const std::wstring path = Utf8ToWide(file.string());
    WriteTextFile(file, ExpectedConfig(0));
    CalibrateKillDelay([&](long n) { WriteProfileString(L"CONFIG", L"counter", Payload(n, false), path); });
    long last = kCalibrationWrites;
    int killedMidWrite = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        const pid_t writer = Fork([&](int ready) {
            SignalReady(ready);
            for (long n = last + 1;; ++n)
                WriteProfileString(L"CONFIG", L"counter", Payload(n, false), path);
            return 0;
        });
        ASSERT_GT(writer, 0) << "writer did not start within 10 s";
        KillAfter(writer, RandomDelay());

        const long n = CounterOf(ReadProfileString(L"CONFIG", L"counter", L"", 1 << 16, path));
        ASSERT_GE(n, last) << "content went back or does not parse";
        ASSERT_EQ(ReadTextFile(file), ExpectedConfig(n)) << "not exactly one written version";
        FollowWriter(n - last);
        last = n;

        killedMidWrite += fs::exists(m_dir / ".config.ini.tmp");
        ASSERT_TRUE(WriteProfileString(L"CONFIG", L"counter", Payload(n, false), path));
        ASSERT_EQ(FolderEntries(m_dir.path()), (std::set<std::string>{"config.ini", ".config.ini.lock"}))
            << "a temporary file survived the next write";
    }
    EXPECT_GT(last, kCalibrationWrites) << "the writers never completed a write";
    if (kExpectKillsInsideWrites) {
        EXPECT_GT(killedMidWrite, 0) << "no kill landed inside a write, so nothing was tested";
    }
    std::cout << "profile: " << last << " writes, " << killedMidWrite << " of " << kKills << " kills inside a write\n";
}

TEST_F(StoreCrashTest, KilledKeyStoreWriterLeavesOldOrNewValues)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(key, L"appname", L"Pictavo"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(key, L"payload", Payload(0, true)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(key, L"channel", L"guanwan"), ERROR_SUCCESS);
    const fs::path keyFolder = m_dir / "registry/software/pictavo";
    CalibrateKillDelay([&](long n) { RegSetString(key, L"payload", Payload(n, true)); });

    std::vector<wchar_t> buffer(1 << 15);
    const auto read = [&](const wchar_t* name) {
        DWORD bytes = static_cast<DWORD>(buffer.size() * 2);
        buffer[0] = L'\0';
        EXPECT_EQ(RegQueryString(key, name, buffer.data(), &bytes), ERROR_SUCCESS) << "value file must parse";
        return std::wstring(buffer.data());
    };

    long last = kCalibrationWrites;
    int killedMidWrite = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        const pid_t writer = Fork([&](int ready) {
            HKEY own = nullptr;
            if (RegOpenKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", KEY_ALL_ACCESS, &own) != ERROR_SUCCESS)
                return 1;
            SignalReady(ready);
            for (long n = last + 1;; ++n)
                RegSetString(own, L"payload", Payload(n, true));
            return 0;
        });
        ASSERT_GT(writer, 0) << "writer did not start within 10 s";
        KillAfter(writer, RandomDelay());

        const std::wstring payload = read(L"payload");
        const long n = CounterOf(payload);
        ASSERT_GE(n, last) << "value went back or does not parse";
        ASSERT_EQ(payload, Payload(n, true));
        ASSERT_EQ(read(L"appname"), L"Pictavo");
        ASSERT_EQ(read(L"channel"), L"guanwan");
        FollowWriter(n - last);
        last = n;

        killedMidWrite += fs::exists(keyFolder / ".values.tmp");
        ASSERT_EQ(RegSetString(key, L"payload", payload), ERROR_SUCCESS);
        ASSERT_EQ(FolderEntries(keyFolder), (std::set<std::string>{".values", ".values.lock"}))
            << "a temporary file survived the next write";
    }
    RegCloseKey(key);
    EXPECT_GT(last, kCalibrationWrites) << "the writers never completed a write";
    if (kExpectKillsInsideWrites) {
        EXPECT_GT(killedMidWrite, 0) << "no kill landed inside a write, so nothing was tested";
    }
    std::cout << "key store: " << last << " writes, " << killedMidWrite << " of " << kKills
              << " kills inside a write\n";
}

std::string EntryName(int process, int i)
{
    return "p" + std::to_string(process) + "_" + std::to_string(i);
}

TEST_F(StoreCrashTest, TwoProcessesWritingOneProfileLoseNothing)
{
    const fs::path file = m_dir / "config.ini";
    const std::wstring path = Utf8ToWide(file.string());
    WriteTextFile(file, "[CONFIG]\nLogLevel=1\n[MACHINE]\nMachineId=\n");
    pid_t writers[2];
    for (int p = 0; p < 2; ++p) {
        writers[p] = Fork([&](int ready) {
            SignalReady(ready);
            int failures = 0;
            for (int i = 0; i < kWritesPerProcess; ++i)
                failures += !WriteProfileString(L"Config", Utf8ToWide(EntryName(p, i)), std::to_wstring(i), path);
            return failures == 0 ? 0 : 1;
        });
        ASSERT_GT(writers[p], 0);
    }
    for (const pid_t writer : writers)
        ASSERT_EQ(WaitBounded(writer), 0) << "a writer failed or did not finish in time";

    std::set<std::string> lines;
    std::istringstream text(ReadTextFile(file));
    for (std::string line; std::getline(text, line);)
        lines.insert(line);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kWritesPerProcess; ++i)
            ASSERT_TRUE(lines.count(EntryName(p, i) + "=" + std::to_string(i))) << EntryName(p, i) << " was lost";
    }
    EXPECT_EQ(lines.size(), 4u + 2 * kWritesPerProcess) << "no line doubled or damaged";
}

TEST_F(StoreCrashTest, TwoProcessesWritingOneKeyLoseNothing)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    pid_t writers[2];
    for (int p = 0; p < 2; ++p) {
        writers[p] = Fork([&](int ready) {
            HKEY own = nullptr;
            if (RegOpenKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", KEY_ALL_ACCESS, &own) != ERROR_SUCCESS)
                return 1;
            SignalReady(ready);
            int failures = 0;
            for (int i = 0; i < kWritesPerProcess; ++i)
                failures += RegSetString(own, Utf8ToWide(EntryName(p, i)), std::to_wstring(i)) != ERROR_SUCCESS;
            return failures == 0 ? 0 : 1;
        });
        ASSERT_GT(writers[p], 0);
    }
    for (const pid_t writer : writers)
        ASSERT_EQ(WaitBounded(writer), 0) << "a writer failed or did not finish in time";

    const auto values = KeyValues::Parse(ReadTextFile(m_dir / "registry/software/pictavo/.values"));
    ASSERT_TRUE(values);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kWritesPerProcess; ++i) {
            const auto value = values->Find(Utf8ToWide(EntryName(p, i)));
            ASSERT_TRUE(value) << EntryName(p, i) << " was lost";
            EXPECT_EQ(*value, std::to_wstring(i));
        }
    }
}

}  // namespace
