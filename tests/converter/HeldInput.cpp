#include "HeldInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

HeldInput::HeldInput(std::filesystem::path path, std::string content)
    : m_path(std::move(path)), m_content(std::move(content))
{
    ::mkfifo(m_path.c_str(), 0600);
}

HeldInput::~HeldInput() { Release(); }

bool HeldInput::WaitUntilHeld() const
{
    // A thread opening a pipe that has no writer sleeps in the kernel's wait_for_partner.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream wchan(task.path() / "wchan");
            std::string where;
            if (std::getline(wchan, where) && where == "wait_for_partner") return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool HeldInput::Release()
{
    if (m_released) return true;
    // Opening for writing without blocking succeeds only once a reader waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            const bool written = ::write(fd, m_content.data(), m_content.size()) == static_cast<ssize_t>(m_content.size());
            ::close(fd);
            if (!written) return false;
            m_released = true;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
