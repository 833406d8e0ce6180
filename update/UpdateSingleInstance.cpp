/*
 * Detects an updater that is already running by a named mutex and sends its window an empty
 * copy-data message.
 */
#include "UpdateSingleInstance.h"

#include "ProductKey.h"

#include "NamedMutex.h"

#include "KitConstants.h"
#include "MessageApi.h"
#include "shell/FindWindow.h"

namespace {

constexpr wchar_t kMutexName[] = L"{790B434D-7126-4F5D-A0BD-1603625EA943}";
constexpr duikit::WPARAM kHandOver = 2024;

}  // namespace

bool EnsureSingleInstance()
{
    // Static, so that the mutex stays open until the process ends; an ordinary local would release
    // it on return.
    static platform::NamedMutex instanceLock(kMutexName);
    if (instanceLock.state() != platform::NamedMutex::State::AlreadyExists)
        return false;
    const std::wstring title = ReadAppName();
    if (const duikit::HWND first = duikit::FindWindow(nullptr, title.c_str())) {
        duikit::COPYDATASTRUCT block{};
        duikit::SendMessage(first, duikit::WM_COPYDATA, kHandOver, reinterpret_cast<duikit::LPARAM>(&block));
    }
    return true;
}
