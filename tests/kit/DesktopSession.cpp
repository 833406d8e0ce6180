/*
 * Runs command-line tools as child processes against a virtual display and turns what they print
 * or save into window ids and pictures. Window searches and screenshots are repeated inside
 * WaitUntil, which tries once before it looks at the clock. The id that WaitForWindow returns is
 * the string the click and picture methods hand back to the tools.
 */
#include "DesktopSession.h"

#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kToolDeadline = 15s;

}  // namespace

DesktopSession::DesktopSession(fs::path scratch) : m_scratch(std::move(scratch)) {}

std::map<std::string, std::string> DesktopSession::Environment() const
{
    return {{"DISPLAY", m_display.Name()}, {"QT_QPA_PLATFORM", "xcb"}};
}

std::string DesktopSession::Tool(const std::vector<std::string>& argv) const
{
    ChildProcess tool(argv, Environment(), m_scratch / "desktop-tool.out");
    tool.WaitForExit(kToolDeadline);
    return tool.Output();
}

std::string DesktopSession::WaitForWindow(const std::string& title, std::chrono::milliseconds deadline) const
{
    std::string found;
    WaitUntil(
        [&] {
            // The anchors make the search expression cover the whole title; without them a longer
            // title containing this text would match too.
            std::istringstream ids(Tool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}));
            return static_cast<bool>(ids >> found);
        },
        deadline);
    return found;
}

bool DesktopSession::IsWindowShown(const std::string& title) const
{
    // Even a zero deadline gives one search, because WaitUntil calls its predicate before
    // comparing times.
    return !WaitForWindow(title, 0ms).empty();
}

void DesktopSession::ClickAt(const std::string& window, int x, int y) const
{
    Tool({"/usr/bin/xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

duikit::CPixelImage DesktopSession::Shot(const std::string& window, const fs::path& file) const
{
    fs::create_directories(file.parent_path());
    Tool({"/usr/bin/import", "-window", window, file.string()});
    return duikit::CPixelImage::LoadPng(file.string());
}

bool DesktopSession::WaitForShot(const std::string& window, const fs::path& file,
                                 const std::function<bool(const duikit::CPixelImage&)>& accept,
                                 std::chrono::milliseconds deadline) const
{
    return WaitUntil(
        [&] {
            const duikit::CPixelImage shot = Shot(window, file);
            return !shot.IsEmpty() && accept(shot);
        },
        deadline);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        // Checked only after a failed try, so a slow try is not cut short and the wait can outlast
        // the deadline.
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}
