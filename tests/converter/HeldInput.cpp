#include "HeldInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

HeldInput::HeldInput(std::filesystem::path path) : m_path(std::move(path)) { ::mkfifo(m_path.c_str(), 0600); }

HeldInput::~HeldInput() { Release(); }

bool HeldInput::Release()
{
    if (m_released) return true;
    // Opening for writing without blocking succeeds only once a reader waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            m_released = true;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}
