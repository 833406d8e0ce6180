/*
 * Checks the system queries against the platform layer, rebuilding the expected name from the same
 * pretty name and bitness so that no particular distribution is assumed.
 */
#include "OsInfo.h"

#include "OsVersion.h"

#include <gtest/gtest.h>

namespace {

TEST(OsInfo, NoWindowsKindApplies)
{
    EXPECT_EQ(GetOsKind(), 0);
}

TEST(OsInfo, NameIsThePrettyNameWithTheBitness)
{
    // The old text must be replaced, also when the system name is unknown.
    std::string name = "old";
    EXPECT_EQ(GetOsName(name), 1);
    const std::optional<std::string> pretty = platform::GetOsPrettyName();
    if (!pretty) {
        EXPECT_EQ(name, "未知系统");
        return;
    }
    const std::string bitness = platform::IsNative64Bit() ? " 64位系统" : " 32位系统";
    EXPECT_EQ(name, *pretty + bitness);
}

TEST(OsInfo, A64BitBuildIsNeverWow64)
{
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "32-bit build";
    EXPECT_FALSE(IsWow64());
}

}  // namespace
