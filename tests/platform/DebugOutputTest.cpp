/*
 * Captures standard error to check that each DebugOutput call gives one line, and that wide text
 * arrives as UTF-8.
 */
#include "DebugOutput.h"

#include "StandardError.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

TEST(DebugOutput, WritesExactlyOneLinePerCall)
{
    // Line breaks at the end are dropped, while inner ones become one space per character, so the
    // "\r\n" before "here" leaves two.
    const struct {
        std::string text, line;
    } cases[] = {
        {"CreateProcess failed. Error: 2", "CreateProcess failed. Error: 2\n"},
        {"create thread error! \r\n", "create thread error! \n"},
        {"two\nlines\r\nhere", "two lines  here\n"},
        {"", "\n"},
        {"\n\n", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StandardErrorOf([&] { platform::DebugOutput(c.text); }), c.line);
    }
}

TEST(DebugOutput, WideTextArrivesAsUtf8)
{
    EXPECT_EQ(StandardErrorOf([] { platform::DebugOutput(L"转换失败 \u00e9\r\n"); }), "转换失败 \u00e9\n");
}

}  // namespace
