#pragma once

#include "CPixelImage.h"
#include "ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A virtual display and what a person's eyes and hands do on it, through the
// desktop's own tools: find a window by its title, click into it, take its
// picture. Every wait has a deadline.
class DesktopSession {
public:
    // Tools print into files under scratch, which must exist.
    explicit DesktopSession(std::filesystem::path scratch);

    bool Started() const { return !m_display.Name().empty(); }
    // DISPLAY and the Qt platform for programs started on this display.
    std::map<std::string, std::string> Environment() const;

    // Runs a desktop tool to its end and returns what it printed.
    std::string Tool(const std::vector<std::string>& argv) const;
    // The first visible window titled exactly title; empty after the deadline.
    std::string WaitForWindow(const std::string& title, std::chrono::milliseconds deadline) const;
    bool IsWindowShown(const std::string& title) const;
    // A left click at a point of the window's client area.
    void ClickAt(const std::string& window, int x, int y) const;
    // A picture of the window, kept as file.
    duikit::CPixelImage Shot(const std::string& window, const std::filesystem::path& file) const;
    // Pictures of the window until accept takes one (kept as file); false after the deadline.
    bool WaitForShot(const std::string& window, const std::filesystem::path& file,
                     const std::function<bool(const duikit::CPixelImage&)>& accept,
                     std::chrono::milliseconds deadline) const;

private:
    VirtualDisplay m_display;
    std::filesystem::path m_scratch;
};

// Polls done until it holds; false when the deadline passed first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);
