#pragma once

#include <mutex>

// A re-entrant lock: the thread that holds it may take it again.
class LockHelper {
public:
    LockHelper() = default;
    virtual ~LockHelper() = default;
    LockHelper(const LockHelper&) = delete;
    LockHelper& operator=(const LockHelper&) = delete;

    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a LockHelper for the lifetime of the scope, also when an exception passes.
class ScopedLock {
public:
    explicit ScopedLock(LockHelper* lock) : m_lock(lock) { m_lock->Lock(); }
    ~ScopedLock() { m_lock->Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    LockHelper* m_lock;
};

namespace MyLock {

// A re-entrant lock that callers take and release explicitly around short blocks.
class CMutex {
public:
    CMutex() = default;
    virtual ~CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    virtual void Lock() { m_mutex.lock(); }
    virtual void Unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

}  // namespace MyLock
