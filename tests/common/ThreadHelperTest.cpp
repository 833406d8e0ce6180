/*
 * Checks the thread base class through a subclass that counts its runs, and the lock through a
 * second thread that must wait for the first to let go.
 */
#include "ThreadHelper.h"
#include "LockHelper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CountingThread : public ThreadHelper {
public:
    std::atomic<int> runs{0};

protected:
    void Run() override { ++runs; }
};

TEST(ThreadHelper, RunsTheBodyOnceAndJoins)
{
    CountingThread worker;
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start()) << "a second start must not replace the running thread";
    EXPECT_TRUE(worker.Join());
    // Read after Join, which is what guarantees that Run has finished.
    EXPECT_EQ(worker.runs, 1);
    EXPECT_FALSE(worker.Join()) << "nothing left to wait for";
}

TEST(LockHelper, IsReentrantAndExcludesOtherThreads)
{
    LockHelper lock;
    std::atomic<bool> otherEntered{false};
    // Declared outside the locked scope so that it can be joined after the release; joining it
    // inside would wait forever.
    std::thread other;
    {
        ScopedLock outer(&lock);
        {
            ScopedLock inner(&lock);  // the holder may take it again
        }
        other = std::thread([&] {
            ScopedLock guard(&lock);
            otherEntered = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(otherEntered) << "entered while the lock was still held";
    }
    other.join();
    EXPECT_TRUE(otherEntered);
}

}  // namespace
