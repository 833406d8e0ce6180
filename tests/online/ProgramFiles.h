#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

// Helpers of the tests that start real programs.

// Copies a built program into folder under name, keeping it executable.
inline std::filesystem::path PlaceProgram(const std::filesystem::path& built, const std::filesystem::path& folder,
                                          const std::string& name)
{
    const auto target = folder / name;
    std::filesystem::copy_file(built, target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

// Polls cond until it holds or the deadline passes; every wait is bounded.
inline bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// "\"a\" \"b\"": a command line of quoted arguments.
template <typename... Parts>
std::wstring QuotedCommandLine(const Parts&... parts)
{
    std::wstring line;
    ((line += (line.empty() ? L"\"" : L" \"") + parts + L"\""), ...);
    return line;
}
