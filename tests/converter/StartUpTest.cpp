/*
 * Checks that ParseRunUpdateArgs answers false for a single form of the command line, the program
 * followed by exactly "-run" and "update".
 */
#include "StartUp.h"

#include <gtest/gtest.h>

namespace {

TEST(StartUp, OnlyTheUpdatersExactRestartSkipsTheUpdateCheck)
{
    // Case and count both matter; a path split at its space gives four entries and moves the flags
    // along.
    const struct {
        std::vector<std::string> args;
        bool runUpdate;
    } cases[] = {
        {{"/opt/Pictavo/Pictavo.exe", "-run", "update"}, false},
        {{"/opt/Pictavo/Pictavo.exe"}, true},
        {{"/opt/Pictavo/Pictavo.exe", "-run", "update", "now"}, true},
        {{"/opt/Pictavo/Pictavo.exe", "-RUN", "update"}, true},
        {{"/opt/Pictavo/Pictavo.exe", "-run", "Update"}, true},
        {{"/opt/Pictavo/Pictavo.exe", "update"}, true},
        {{"/opt/My", "Apps/Pictavo.exe", "-run", "update"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(ParseRunUpdateArgs(c.args), c.runUpdate);
    }
}

}  // namespace
