/*
 * Runs the logger against real files in temporary folders and compares what ends up on disk. Lines
 * are queued by the calling thread and written by another, so a test drains the queue before it
 * reads a file, or destroys the logger to have the rest written. The cases cover the line format,
 * level filtering, cutting, recovery from missing or blocked files, ordering across threads and
 * the clean-up of old logs during Init. Two of them redirect a standard stream, and one changes
 * the time zone, both of which affect the whole process while they last.
 */
#include "CLog.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kDrainTimeout = 10s;

std::vector<std::string> ReadLines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::istringstream text(ReadTextFile(file));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The message part of a line: what follows "][TAG]".
std::string MessageOf(const std::string& line)
{
    // The two inner searches step over the ends of the thread id and the time, and the outer one
    // finds the end of the tag. Later brackets do not matter: "[7][time][INFO]path=[a]" gives
    // "path=[a]". A line without that closing bracket comes back whole.
    const size_t tagEnd = line.find(']', line.find("][", line.find("][") + 2) + 2);
    return tagEnd == std::string::npos ? line : line.substr(tagEnd + 1);
}

// A timeout fails the test, but the ASSERT leaves only this helper, so the caller still carries on
// with its next statement.
void Drain(CLog& log)
{
    ASSERT_TRUE(log.WaitIdle(kDrainTimeout)) << "the writer did not write the queued lines within 10 s";
}

// Sends a file descriptor (standard output or error) into a file for the
// lifetime of the object.
class RedirectedStream {
public:
    // The duplicate made here keeps the original stream open while its number points at the file;
    // the destructor needs it to switch back.
    RedirectedStream(int fd, const fs::path& file) : m_fd(fd), m_saved(dup(fd))
    {
        // Text still buffered from before belongs to the old target, so it is flushed before the
        // switch.
        std::fflush(nullptr);
        const int target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(target, m_fd);
        // After dup2 the redirected number refers to the file by itself, so this extra descriptor
        // is no longer needed.
        close(target);
    }
    ~RedirectedStream()
    {
        // Flushing first sends buffered text to the file; after the next line it would go to the
        // restored stream.
        std::fflush(nullptr);
        dup2(m_saved, m_fd);
        close(m_saved);
    }
    // A copy would restore and close the same saved descriptor a second time.
    RedirectedStream(const RedirectedStream&) = delete;
    RedirectedStream& operator=(const RedirectedStream&) = delete;

private:
    int m_fd;
    int m_saved;
};

std::string LocalTimestamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm t{};
    localtime_r(&now.tv_sec, &t);
    char text[64];
    // Every field after the year is padded to a fixed width, so comparing two of these strings as
    // text also compares them in time. Milliseconds are cut, not rounded: 123,999,999 ns prints as
    // 123.
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
    return text;
}

std::string TodaysLogName()
{
    return LocalTimestamp().substr(0, 10) + ".log";
}

TEST(CLog, TagAndThresholdDecideWhatIsWritten)
{
    // Levels without a name of their own, such as 7, are tagged DEBUG, yet they still pass the
    // threshold by their number. Level 0 needs a threshold of 0, and -1 is below both.
    const struct {
        int threshold, level;
        const char* tag;  // nullptr: the line is not written
    } cases[] = {
        {1, 0, nullptr},  {1, 1, "INFO"},  {1, 2, "WARN"},  {1, 3, "ERROR"}, {1, 7, "DEBUG"},
        {1, -1, nullptr}, {0, 0, "DEBUG"}, {3, 2, nullptr}, {3, 3, "ERROR"},
    };
    TempDir dir;
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("threshold " + std::to_string(c.threshold) + " level " + std::to_string(c.level));
        // Each row gets its own file, so a line from one case cannot be taken for the result of
        // another.
        const std::string name = "row" + std::to_string(row++) + ".log";
        CLog log;
        log.Init(dir.path().c_str(), name.c_str());
        log.SetLevel(c.threshold);
        log.Write(c.level, L"row message");
        Drain(log);

        const auto lines = ReadLines(dir / name);
        if (!c.tag) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("][") + c.tag + "]row message"), std::string::npos) << lines[0];
    }
}

TEST(CLog, LineCarriesThreadIdAndLocalTime)
{
    // A fixed zone far from UTC catches a timestamp taken in UTC.
    setenv("TZ", "XST-8", 1);
    // localtime_r need not look at TZ again by itself, so tzset makes the new zone take effect.
    // The minus sign in the POSIX form means eight hours ahead of UTC.
    tzset();
    TempDir dir;
    CLog log;
    log.Init(dir.path().c_str(), "format.log");

    // The times taken before and after bracket the line's own time, which avoids comparing against
    // one exact moment.
    const std::string before = LocalTimestamp();
    // Wide and narrow strings are mixed on purpose: both are given to %s and must come out as
    // UTF-8.
    log.Write(1, L"%s 转换失败 path=[%s] err=%d", L"CMainDlg::OnStart", std::string("/tmp/a.png"), 5);
    Drain(log);
    const std::string after = LocalTimestamp();

    const auto lines = ReadLines(dir / "format.log");
    ASSERT_EQ(lines.size(), 1u);
    const std::regex format(R"(^\[(\d+)\]\[(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})\]\[INFO\](.*)$)");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(lines[0], parts, format)) << lines[0];
    // The id has to be that of the thread that called Write, not of the one that writes the file.
    EXPECT_EQ(std::stoi(parts[1]), gettid());
    EXPECT_LE(before, parts[2].str());
    EXPECT_LE(parts[2].str(), after);
    EXPECT_EQ(parts[3].str(), "CMainDlg::OnStart 转换失败 path=[/tmp/a.png] err=5");
    unsetenv("TZ");
    tzset();
}

TEST(CLog, LongMessageIsCutTo3999Characters)
{
    // These take one, three and four bytes in UTF-8, which shows that the limit counts characters:
    // 3999 of the last kind fill 15,996 bytes.
    const wchar_t characters[] = {L'a', L'中', L'\U0001F600'};
    for (wchar_t character : characters) {
        SCOPED_TRACE(static_cast<int>(character));
        TempDir dir;
        CLog log;
        log.Init(dir.path().c_str(), "long.log");
        log.Write(1, L"%s", std::wstring(5000, character));
        Drain(log);

        const auto lines = ReadLines(dir / "long.log");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(MessageOf(lines[0]), platform::WideToUtf8(std::wstring(3999, character)));
    }
}

TEST(CLog, BadFormatWritesTheFormatItself)
{
    TempDir dir;
    CLog log;
    log.Init(dir.path().c_str(), "bad.log");
    // A string does not fit %d. The line is still written, with the format unexpanded, so the
    // message is not lost.
    log.Write(3, L"%d files left", std::string("many"));
    Drain(log);

    const auto lines = ReadLines(dir / "bad.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "%d files left");
}

TEST(CLog, WriteLogGoesThroughTheProcessLogger)
{
    TempDir dir;
    // The log folder does not exist yet, so Init has to create it.
    CLog::Instance().Init((dir / "log").c_str(), "app.log");
    // The source file, line number and function name passed first do not show up in the message.
    // The function name in the expected text comes from the %s argument.
    WriteLog(1, L"MainDlg.cpp", __LINE__, L"CMainDlg::OnStart", L"%s 开始 count=%d", L"CMainDlg::OnStart", 3);
    Drain(CLog::Instance());

    const auto lines = ReadLines(dir / "log/app.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "CMainDlg::OnStart 开始 count=3");
}

TEST(CLog, DeletedLogFileIsCreatedAgainByTheNextLine)
{
    TempDir dir;
    CLog log;
    log.Init(dir.path().c_str(), "update.log");
    log.Write(1, L"first");
    Drain(log);
    // The logger is still alive here. If it went on writing to a file it had kept open, the second
    // line would go to the deleted file and never appear under this name.
    ASSERT_TRUE(fs::remove(dir / "update.log"));

    log.Write(1, L"second");
    Drain(log);
    const auto lines = ReadLines(dir / "update.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "second");
}

TEST(CLog, UnopenableFileIsReportedAndRetriedPerLine)
{
    TempDir dir;
    // A folder where the file should be makes every open fail.
    fs::create_directory(dir / "blocked.log");
    CLog log;
    {
        // Only Init runs while standard output is redirected, so the captured text is exactly its
        // report. Error 21 is EISDIR on Linux.
        RedirectedStream out(STDOUT_FILENO, dir / "stdout.txt");
        log.Init(dir.path().c_str(), "blocked.log");
    }
    EXPECT_EQ(ReadTextFile(dir / "stdout.txt"), "open file=" + (dir / "blocked.log").string() + " error=21\n");

    log.Write(1, L"dropped");
    // The queue counts as drained even though the line could not be written. That line is given
    // up, not held back, so only the next one is found after the folder is gone.
    Drain(log);
    fs::remove(dir / "blocked.log");
    log.Write(1, L"written");
    Drain(log);

    const auto lines = ReadLines(dir / "blocked.log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(MessageOf(lines[0]), "written");
}

TEST(CLog, DebugOutputWritesToStandardErrorWithoutInit)
{
    TempDir dir;
    {
        CLog log;
        // Declared after the logger, so it is destroyed first and standard error is back in place
        // before the logger stops. Draining inside the block makes sure both lines reach the file
        // before that.
        RedirectedStream err(STDERR_FILENO, dir / "stderr.txt");
        log.SetDebugOutput(true);
        ASSERT_TRUE(log.Start());
        log.Write(1, L"uninstall step %d", 2);
        log.Write(3, L"remove failed");
        Drain(log);
    }
    const std::string written = ReadTextFile(dir / "stderr.txt");
    // The 23 characters are the timestamp, from the year to the milliseconds. The anchors at both
    // ends rule out any further output.
    const std::regex format(R"(^\[\d+\]\[[-0-9 :.]{23}\]\[INFO\]uninstall step 2\n)"
                            R"(\[\d+\]\[[-0-9 :.]{23}\]\[ERROR\]remove failed\n$)");
    EXPECT_TRUE(std::regex_match(written, format)) << written;
}

TEST(CLog, LinesFromTwoThreadsKeepQueueOrder)
{
    constexpr int kRounds = 200;
    TempDir dir;
    CLog log;
    log.Init(dir.path().c_str(), "order.log");

    // The two threads take turns, so the queue order is known in advance.
    std::atomic<int> turn{0};
    std::atomic<bool> timedOut{false};
    auto takeTurns = [&](int parity, const wchar_t* name) {
        const auto deadline = std::chrono::steady_clock::now() + kDrainTimeout;
        for (int round = 0; round < kRounds; ++round) {
            // Round r belongs to turn 2r for A and 2r + 1 for B, which gives A0, B0, A1, B1 and so
            // on. The turn moves on only after Write has returned, so the lines are queued in that
            // order.
            while (turn != 2 * round + parity) {
                if (std::chrono::steady_clock::now() > deadline) {
                    // If one thread gives up, the other waits for a turn that never comes, but it
                    // has a deadline too, so both joins return.
                    timedOut = true;
                    return;
                }
                std::this_thread::yield();
            }
            log.Write(1, L"%s%d", name, round);
            ++turn;
        }
    };
    std::thread first(takeTurns, 0, L"A");
    std::thread second(takeTurns, 1, L"B");
    first.join();
    second.join();
    // This check comes after both joins because leaving the test with a running std::thread object
    // would end the process.
    ASSERT_FALSE(timedOut) << "the threads did not finish taking turns within 10 s";
    Drain(log);

    const auto lines = ReadLines(dir / "order.log");
    ASSERT_EQ(lines.size(), 2u * kRounds);
    for (int i = 0; i < 2 * kRounds; ++i) {
        const std::string expected = (i % 2 == 0 ? "A" : "B") + std::to_string(i / 2);
        ASSERT_EQ(MessageOf(lines[i]), expected) << "line " << i;
    }
    EXPECT_NE(lines[0].substr(0, lines[0].find(']')), lines[1].substr(0, lines[1].find(']')))
        << "each line carries its own thread's id";
}

TEST(CLog, OrderlyStopWritesEveryQueuedLine)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 500;
    TempDir dir;
    {
        CLog log;
        log.Init(dir.path().c_str(), "exit.log");
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLinesEach; ++i)
                    log.Write(1, L"%d %d", t, i);
            });
        }
        for (auto& thread : threads)
            thread.join();
        // No waiting for the writer: the destructor has to write the rest.
    }

    const auto lines = ReadLines(dir / "exit.log");
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    // Threads may interleave in any way, so each has its own counter for the index it must show
    // next. A gap, a repeat or a swap within one thread breaks the match.
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines) {
        int thread = -1, index = -1;
        ASSERT_EQ(std::sscanf(MessageOf(line).c_str(), "%d %d", &thread, &index), 2) << line;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
        EXPECT_EQ(index, next[thread]++) << "lines of one thread stay in order";
    }
}

struct CleanupCase {
    const char* trap;
    const char* fileName;  // nullptr: the daily name with clean-up
    std::vector<std::string> files;
    // Names listed here must also be in files, because the check walks files and looks each name
    // up in this list.
    std::vector<std::string> deleted;
};

// Both ends are included, so DatedLogs(1, 9) gives nine names.
std::vector<std::string> DatedLogs(int firstDay, int lastDay)
{
    std::vector<std::string> names;
    char name[32];
    for (int day = firstDay; day <= lastDay; ++day) {
        std::snprintf(name, sizeof name, "2024-03-%02d.log", day);
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(CLog, InitKeepsTheNewestSevenLogs)
{
    // The limit of seven applies to logs found before today's file is added, so eight can remain
    // afterwards. Files with other extensions do not count. A log in a sub-folder takes up a
    // place, but when it is the oldest itself, nothing is removed. A date without a fourth number
    // sorts as 0, so 2024-03-01.log goes before 2024-03-01-1.log.
    const CleanupCase cases[] = {
        {"nine dated logs", nullptr, DatedLogs(1, 9), {"2024-03-01.log", "2024-03-02.log"}},
        {"undated log counts as 0-0-0-0",
         nullptr,
         DatedLogs(1, 7) + std::vector<std::string>{"notes.log", "readme.txt"},
         {"notes.log"}},
        {"log in a sub-folder counts",
         nullptr,
         DatedLogs(1, 7) + std::vector<std::string>{"sub/2024-03-08.log"},
         {"2024-03-01.log"}},
        {"old log in a sub-folder is not deleted there",
         nullptr,
         DatedLogs(1, 7) + std::vector<std::string>{"sub/2024-01-01.log"},
         {}},
        {"fourth number orders logs of one day",
         nullptr,
         DatedLogs(1, 7) + std::vector<std::string>{"2024-03-01-1.log"},
         {"2024-03-01.log"}},
        {"seven logs are all kept", nullptr, DatedLogs(1, 7) + std::vector<std::string>{"a.txt", "readme.txt"}, {}},
        {"named log skips clean-up", "install.log", DatedLogs(1, 9), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        TempDir dir;
        const fs::path folder = dir / "log";
        for (const auto& file : c.files) {
            fs::create_directories((folder / file).parent_path());
            WriteTextFile(folder / file, "old");
        }
        // Midnight may pass during Init, so the name is taken on both sides of the call and either
        // one is accepted.
        const std::string todayBefore = TodaysLogName();
        CLog log;
        log.Init(folder.c_str(), c.fileName);
        const std::string todayAfter = TodaysLogName();

        for (const auto& file : c.files) {
            const bool expectDeleted = std::find(c.deleted.begin(), c.deleted.end(), file) != c.deleted.end();
            EXPECT_EQ(fs::exists(folder / file), !expectDeleted) << file;
        }
        if (c.fileName)
            EXPECT_TRUE(fs::exists(folder / c.fileName));
        else
            EXPECT_TRUE(fs::exists(folder / todayBefore) || fs::exists(folder / todayAfter));
    }
}

}  // namespace
