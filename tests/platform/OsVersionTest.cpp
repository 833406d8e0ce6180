/*
 * Checks what the program learns about its surroundings: the system's display name, the machine's
 * word size and its own path. The name is read from small os-release files written for each case,
 * while the other two are compared with facts about the running test program.
 */
#include "OsVersion.h"
#include "ModulePath.h"

#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(OsVersion, ReadsThePrettyNameAsTheShellWould)
{
    // Each row names the trap it sets. In "escapes" the file holds \" and \$ inside double quotes,
    // and the backslashes must go, leaving Say "hi" $x.
    const struct {
        const char* trap;
        std::string file;
        std::string name;
    } cases[] = {
        {"double-quoted", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"single-quoted", "PRETTY_NAME='Alpine Linux v3.19'\n", "Alpine Linux v3.19"},
        {"bare-word", "PRETTY_NAME=Gentoo\n", "Gentoo"},
        {"escapes", "PRETTY_NAME=\"Say \\\"hi\\\" \\$x\"\n", "Say \"hi\" $x"},
        {"crlf-lines", "PRETTY_NAME=\"Fedora Linux 39\"\r\nID=fedora\r\n", "Fedora Linux 39"},
        {"no-pretty-name", "NAME=Something\n", "Linux"},
        {"similar-key", "X_PRETTY_NAME=\"wrong\"\n", "Linux"},
    };
    TempDir temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        WriteTextFile(temp / "os-release", c.file);
        EXPECT_EQ(platform::ReadOsPrettyName((temp / "os-release").string()), c.name);
    }
    // A file that can't be read gives no value, unlike a readable one without the key, which gives
    // "Linux".
    EXPECT_FALSE(platform::ReadOsPrettyName((temp / "missing").string()));
}

TEST(OsVersion, A64BitBuildRunsOnA64BitMachine)
{
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "32-bit build";
    EXPECT_TRUE(platform::IsNative64Bit());
}

TEST(ModulePath, IsThisTestProgram)
{
    const fs::path modulePath = platform::WideToUtf8(platform::GetModulePath());
    EXPECT_TRUE(modulePath.is_absolute()) << modulePath;
    // Compares the files themselves, so a link or another spelling of the path still matches.
    EXPECT_TRUE(fs::equivalent(modulePath, PLATFORM_OS_TESTS_PATH)) << modulePath;
}

}  // namespace
