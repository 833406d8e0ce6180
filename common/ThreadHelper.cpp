#include "ThreadHelper.h"

#include <cstdio>
#include <system_error>

ThreadHelper::~ThreadHelper()
{
    // A thread still running here would call Run on a destroyed object; detach
    // keeps the process alive instead of std::terminate, as the owner forgot Join.
    if (m_thread.joinable())
        m_thread.detach();
}

bool ThreadHelper::Start()
{
    if (m_thread.joinable())
        return false;  // one thread per object; replacing a running one would abort the process
    try {
        m_thread = std::thread([this] { Run(); });
        return true;
    } catch (const std::system_error&) {
        std::fputs("create thread error! \r\n\n", stdout);
        std::fflush(stdout);
        return false;
    }
}

bool ThreadHelper::Join()
{
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return false;
    m_thread.join();
    return true;
}
