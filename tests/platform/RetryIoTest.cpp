/*
 * Tests the platform's read and write helpers while signals keep interrupting the calling thread.
 * The tests that use signals note g_interruptions, keep an Interrupter aimed at their own thread
 * for the length of the call, and then require the counter to have grown, so a run without signals
 * cannot pass. Where a pipe is used for transfer, a helper thread serves its other end and is
 * joined before the data is compared. The errno test works without signals.
 */
#include "RetryIo.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Never reset, so a test compares it with a value taken before its own signals start.
std::atomic<int> g_interruptions{0};

void CountInterruption(int)
{
    g_interruptions.fetch_add(1, std::memory_order_relaxed);
}

// Signals one thread every half millisecond with a handler installed without
// SA_RESTART, so every blocking call of that thread keeps failing with EINTR
// or returning short, the way a program's timers and child signals make it.
class Interrupter {
public:
    explicit Interrupter(pthread_t target)
    {
        // The empty braces leave sa_flags at zero; with SA_RESTART the kernel would resume many
        // calls itself and the retry code would go untested.
        struct sigaction action {};
        action.sa_handler = CountInterruption;
        sigemptyset(&action.sa_mask);
        // Has to come before the sender starts, because the default action of SIGUSR2 ends the
        // process.
        sigaction(SIGUSR2, &action, &m_previous);
        m_sender = std::thread([this, target] {
            while (!m_stop) {
                pthread_kill(target, SIGUSR2);
                std::this_thread::sleep_for(500us);
            }
        });
    }
    ~Interrupter()
    {
        // The sender is joined before the old action returns; a signal sent after that would meet
        // the previous handling, which by default is fatal.
        m_stop = true;
        m_sender.join();
        sigaction(SIGUSR2, &m_previous, nullptr);
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_sender;
    struct sigaction m_previous {};
};

// Owns both ends of a pipe. Either can be closed early, to give a reader end of file or to break
// the pipe for a writer; the -1 left behind keeps the destructor from closing it again.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
    ~Pipe()
    {
        CloseReader();
        CloseWriter();
    }
    void CloseReader() { Close(fds[0]); }
    void CloseWriter() { Close(fds[1]); }
    int reader() const { return fds[0]; }
    int writer() const { return fds[1]; }

private:
    static void Close(int& fd)
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    int fds[2] = {-1, -1};
};

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // The period of 23 does not divide the power-of-two block sizes, so a lost or swapped block
    // shows: byte 1024 is 'a' + 12 = 'm', not 'a'.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

TEST(RetryIo, ReadFullyGathersTricklingBytesThroughInterruptions)
{
    const std::string sent = Pattern(64 * 1024);
    Pipe channel;
    std::thread writer([&] {
        for (std::size_t at = 0; at < sent.size(); at += 1024) {
            std::this_thread::sleep_for(1ms);
            EXPECT_EQ(write(channel.writer(), sent.data() + at, 1024), 1024);
        }
    });
    std::string received(sent.size(), '\0');
    const int before = g_interruptions;
    {
        const Interrupter interrupter(pthread_self());
        EXPECT_TRUE(platform::ReadFully(channel.reader(), received.data(), received.size()));
    }
    writer.join();
    EXPECT_EQ(received, sent);
    EXPECT_GT(g_interruptions - before, 0) << "no signal reached the reader";
}

TEST(RetryIo, WriteAllPushesEveryByteThroughAFullPipeAndInterruptions)
{
    // Far more than a pipe holds, so the writer blocks and signals cut writes short.
    const std::string sent = Pattern(4 * 1024 * 1024 + 7);
    Pipe channel;
    std::string received;
    std::thread reader([&] {
        char chunk[4096];
        for (;;) {
            const ssize_t got = platform::ReadSome(channel.reader(), chunk, sizeof chunk);
            if (got <= 0)
                break;
            received.append(chunk, static_cast<std::size_t>(got));
        }
    });
    const int before = g_interruptions;
    {
        const Interrupter interrupter(pthread_self());
        EXPECT_TRUE(platform::WriteAll(channel.writer(), sent));
    }
    // The reader thread leaves its loop at end of file, which comes only once the write end is
    // closed; without this the join would hang.
    channel.CloseWriter();
    reader.join();
    EXPECT_EQ(received.size(), sent.size());
    // Compared as a bool so that a mismatch does not print two strings of four megabytes.
    EXPECT_TRUE(received == sent);
    EXPECT_GT(g_interruptions - before, 0) << "no signal reached the writer";
}

TEST(RetryIo, FailuresLeaveTheirReasonInErrno)
{
    const TempDir dir;
    const std::string path = (dir / "bytes").string();
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_TRUE(platform::WriteAll(file, "abc"));

    char four[4];
    ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);
    EXPECT_FALSE(platform::ReadFully(file, four, sizeof four)) << "the file holds three bytes";
    // Both a file that ends early and a failed read return false; errno 0 marks the former.
    EXPECT_EQ(errno, 0);

    std::string content = "xy";
    ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);
    // ReadToEnd appends, so the xy stays, and it returns the error number itself, where ReadSome
    // returns -1 and sets errno.
    EXPECT_EQ(platform::ReadToEnd(file, content), 0);
    EXPECT_EQ(content, "xyabc");
    close(file);

    const int writeOnly = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    EXPECT_EQ(platform::ReadToEnd(writeOnly, content), EBADF);
    EXPECT_EQ(content, "xyabc");
    EXPECT_EQ(platform::ReadSome(writeOnly, four, sizeof four), -1);
    EXPECT_EQ(errno, EBADF);
    close(writeOnly);

    Pipe broken;
    broken.CloseReader();
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    // Writing to a pipe without a reader raises SIGPIPE, which by default kills the process; when
    // it is ignored, write fails with EPIPE. The action is process-wide, hence the restore.
    sigaction(SIGPIPE, &ignore, &previous);
    EXPECT_FALSE(platform::WriteAll(broken.writer(), "lost"));
    EXPECT_EQ(errno, EPIPE);
    sigaction(SIGPIPE, &previous, nullptr);
}

TEST(RetryIo, RetryOnInterruptWaitsOutSignalsUntilTheChildEnds)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 200 ms against a signal every half millisecond: waitpid is interrupted many times before
        // there is a status to collect.
        const timespec nap{0, 200'000'000};
        nanosleep(&nap, nullptr);
        _exit(7);
    }
    int status = 0;
    pid_t waited;
    const int before = g_interruptions;
    {
        const Interrupter interrupter(pthread_self());
        waited = platform::RetryOnInterrupt([&] { return waitpid(child, &status, 0); });
    }
    EXPECT_EQ(waited, child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_GT(g_interruptions - before, 0);
}

}  // namespace
