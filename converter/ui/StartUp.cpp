#include "StartUp.h"

#include "ConverterMessages.h"
#include "MessageApi.h"
#include "NamedMutex.h"
#include "StringUtils.h"
#include "shell/FindWindow.h"

bool EnsureSingleInstance(const std::wstring& appName)
{
    // Never released: the name stays taken as long as this process lives.
    static platform::NamedMutex* const instanceLock = new platform::NamedMutex(kConverterMutexName);
    if (instanceLock->state() != platform::NamedMutex::State::AlreadyExists)
        return false;
    if (const duikit::HWND running = duikit::FindWindow(nullptr, appName.c_str())) {
        const duikit::COPYDATASTRUCT block;
        duikit::SendMessage(running, duikit::WM_COPYDATA, kHandOverTag, reinterpret_cast<duikit::LPARAM>(&block));
    }
    return true;
}

bool ParseRunUpdateArgs(const std::vector<std::string>& args)
{
    return !(args.size() == 3 && args[1] == "-run" && args[2] == "update");
}

std::wstring MagickUnavailableMessage(const std::string& problem)
{
    return L"图片转换暂时无法使用：图片处理组件未能在安全设置下启动（" + AnsiToWide(problem) + L"）。";
}
