#include "SingleInstance.h"

#include "NamedMutex.h"

#include "KitConstants.h"
#include "MessageApi.h"
#include "shell/FindWindow.h"

#include <deque>

namespace {

// Never destroyed, so no lock is released before the process is gone, not
// even by static destructors at exit while other threads still run.
std::deque<platform::NamedMutex>& HeldLocks()
{
    static auto* const held = new std::deque<platform::NamedMutex>;
    return *held;
}

}  // namespace

bool EnsureSingleInstance(std::wstring_view mutexName, const std::wstring& windowTitle)
{
    const platform::NamedMutex& lock = HeldLocks().emplace_back(mutexName);
    if (lock.state() != platform::NamedMutex::State::AlreadyExists)
        return false;
    if (const duikit::HWND first = duikit::FindWindow(nullptr, windowTitle.c_str())) {
        const duikit::COPYDATASTRUCT block{};
        duikit::SendMessage(first, duikit::WM_COPYDATA, kHandOverTag, reinterpret_cast<duikit::LPARAM>(&block));
    }
    return true;
}
