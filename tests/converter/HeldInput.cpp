/*
 * Stops a conversion worker inside the item gate on a condition variable until the test lets it
 * go. The gate callback and the object share one State under its lock: the worker sets waiting,
 * and Release or the destructor ends the wait.
 */
#include "HeldInput.h"

#include "ConversionWorker.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr auto kDeadline = std::chrono::seconds(20);

}  // namespace

struct HeldInput::State {
    std::mutex lock;
    std::condition_variable changed;
    int holdsLeft = 0;
    bool waiting = false;
    bool lifted = false;
};

HeldInput::HeldInput(std::filesystem::path path, const std::string& content, int holds)
    : m_path(std::move(path)), m_state(std::make_shared<State>())
{
    WriteTextFile(m_path, content);
    m_state->holdsLeft = holds;
    const std::wstring held = AnsiToWide(m_path.string());
    // The callback has its own shared_ptr, so State outlives this object while a worker is still
    // waking.
    ConversionWorker::SetItemGate([state = m_state, held](const ConversionItem& item) {
        if (item.inputPath != held)
            return;
        std::unique_lock<std::mutex> guard(state->lock);
        if (state->holdsLeft == 0 || state->lifted)
            return;
        // Counted before the wait, so with holds at 1 a second conversion passes straight through.
        --state->holdsLeft;
        state->waiting = true;
        state->changed.notify_all();
        state->changed.wait(guard, [&] { return !state->waiting || state->lifted; });
    });
}

HeldInput::~HeldInput()
{
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        // Also lets workers through that reach the gate before it is removed.
        m_state->lifted = true;
    }
    m_state->changed.notify_all();
    ConversionWorker::SetItemGate(nullptr);
}

bool HeldInput::WaitUntilHeld() const
{
    std::unique_lock<std::mutex> guard(m_state->lock);
    return m_state->changed.wait_for(guard, kDeadline, [&] { return m_state->waiting; });
}

bool HeldInput::Release()
{
    // Waiting first keeps a release from being lost when it comes before the worker.
    if (!WaitUntilHeld())
        return false;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->waiting = false;
    }
    m_state->changed.notify_all();
    return true;
}
