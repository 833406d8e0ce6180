/*
 * Checks that DebugPrint writes its text to standard error in brackets with a newline, and that
 * only the text counts towards the 1023 bytes.
 */
#include "DebugPrint.h"
#include "StandardError.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

TEST(DebugPrintTest, WrapsOneFormattedLineInBrackets)
{
    EXPECT_EQ(StandardErrorOf([] { DebugPrint("rename error lasterror=[%d]", 21); }),
              "[rename error lasterror=[21]]\n");
}

TEST(DebugPrintTest, CutsLongTextAt1023Bytes)
{
    const std::string longText(3000, 'x');

    const std::string line = StandardErrorOf([&] { DebugPrint("%s", longText.c_str()); });

    EXPECT_EQ(line, "[" + std::string(1023, 'x') + "]\n");
}
