#include "LocalFileHandler.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(LocalFileHandler, AppendsAcrossOpens)
{
    TempDir dir;
    const std::string path = (dir / "app.log").string();
    LocalFileHandler file;
    ASSERT_TRUE(file.OpenForAppend(path));
    file.Write("first\n", 6);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.OpenForAppend(path));
    file.Write("second\n", 7);
    file.Write("ignored", 0);
    file.Close();

    file.Write("while closed\n", 13);
    EXPECT_EQ(ReadTextFile(path), "first\nsecond\n");
}

TEST(LocalFileHandler, FailedOpenLeavesItClosed)
{
    TempDir dir;
    LocalFileHandler file;
    ASSERT_TRUE(file.OpenForAppend((dir / "a.log").string()));
    EXPECT_FALSE(file.OpenForAppend((dir / "missing/b.log").string()));
    EXPECT_FALSE(file.IsOpen()) << "the file open before is closed by the next Open";
}

// A log such as "update.log" planted as a link must not turn our lines into
// writes to the file it points at.
TEST(LocalFileHandler, ALinkInThePlaceOfTheLogIsNotFollowed)
{
    TempDir dir;
    WriteTextFile(dir / "victim.txt", "not yours");
    std::filesystem::create_symlink(dir / "victim.txt", dir / "update.log");
    LocalFileHandler file;

    EXPECT_FALSE(file.OpenForAppend((dir / "update.log").string()));
    file.Write("line\n", 5);

    EXPECT_EQ(ReadTextFile(dir / "victim.txt"), "not yours");
}

TEST(LocalFileHandler, ShortWriteClosesTheFile)
{
    LocalFileHandler file;
    // Every write to /dev/full fails with "no space left"; the block is larger
    // than the stream buffer so the failure shows in this very write.
    ASSERT_TRUE(file.OpenForAppend("/dev/full"));
    const std::string block(1 << 20, 'x');
    file.Write(block.data(), block.size());
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
