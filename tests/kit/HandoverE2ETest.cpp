/*
 * Starts a helper program three times on one virtual display to check that a second start hands
 * over to the first and brings its window up. The helpers' printed words show how far each has
 * come, and the window order is read by running xwininfo. The steps build on each other: first
 * window, cover above it, then the second start under the first one's title.
 */
#include "ChildProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::string HelperPath()
{
    // readlink adds no terminating zero, so the length comes from its result. The helper is
    // expected beside the test binary: /build/tests leads to /build/kit_handover_app.
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self(path, n > 0 ? static_cast<size_t>(n) : 0);
    return self.substr(0, self.find_last_of('/')) + "/kit_handover_app";
}

std::string Run(const std::string& command)
{
    std::string output;
    // The deleter closes the pipe on every way out. A failed start yields an empty string, which
    // StackDepth reports as -1.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return output;
    std::array<char, 4096> chunk{};
    while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe.get()))
        output.append(chunk.data(), n);
    return output;
}

// How deep a window lies among the display's top-level windows: 0 is the top
// (xwininfo lists them top-most first); -1 when no window has the name.
int StackDepth(const std::string& display, const std::string& name)
{
    const std::string tree = Run("DISPLAY=" + display + " xwininfo -root -children 2>/dev/null");
    int position = 0;
    int found = -1;
    size_t start = 0;
    while (start < tree.size()) {
        const size_t end = tree.find('\n', start);
        const std::string line = tree.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find("0x") != std::string::npos) {
            if (line.find("\"" + name + "\"") != std::string::npos)
                found = position;
            ++position;
        }
        // The last line may lack a newline; stopping here keeps start from being computed from
        // npos.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return found;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

TEST(HandoverE2ETest, ASecondStartHandsOverAndTheFirstWindowIsRaised)
{
    // Declared first and so destroyed last: the display and the folder outlive the processes that
    // use them.
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const TempDir dir;
    const std::map<std::string, std::string> env{{"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}};

    ChildProcess first({HelperPath(), "KitHandover"}, env, dir / "first.txt");
    ASSERT_TRUE(first.WaitForOutput("ready", 20s)) << "first start: " << first.Output();
    // A different title, so this start finds no window to hand over to and opens its own.
    ChildProcess cover({HelperPath(), "KitCover"}, env, dir / "cover.txt");
    ASSERT_TRUE(cover.WaitForOutput("ready", 20s)) << "cover: " << cover.Output();
    const auto coverOnTop = [&] {
        const int cover = StackDepth(display.Name(), "KitCover");
        // True only when both windows are listed: a missing cover fails the first test, and a
        // missing first window gives -1, which no valid depth is below.
        return cover >= 0 && cover < StackDepth(display.Name(), "KitHandover");
    };
    // The cover must be seen on top first; otherwise the last check could pass without any raise.
    ASSERT_TRUE(WaitUntil(coverOnTop, 10s)) << "the cover window never came above the first";

    ChildProcess second({HelperPath(), "KitHandover"}, env, dir / "second.txt");
    EXPECT_EQ(second.WaitForExit(20s), 0) << "second start: " << second.Output();
    // The 1 is what the first window's message handler returned; a refused block would print 0.
    EXPECT_NE(second.Output().find("handed over 1"), std::string::npos) << second.Output();
    ASSERT_TRUE(first.WaitForOutput("raised", 10s)) << "the first never got the hand-over";
    EXPECT_TRUE(WaitUntil([&] { return !coverOnTop(); }, 10s)) << "the first window was not raised above the cover";
}

}  // namespace
