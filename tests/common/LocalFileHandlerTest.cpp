#include "LocalFileHandler.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LocalFileHandler, AppendsAcrossOpens)
{
    TempDir dir;
    const std::string path = (dir / "app.log").string();
    LocalFileHandler file;
    ASSERT_TRUE(file.Open(path, "a+"));
    file.Write("first\n", 6);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(path, "a+"));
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
    ASSERT_TRUE(file.Open((dir / "a.log").string(), "a+"));
    EXPECT_FALSE(file.Open((dir / "missing/b.log").string(), "a+"));
    EXPECT_FALSE(file.IsOpen()) << "the file open before is closed by the next Open";
}

TEST(LocalFileHandler, ShortWriteClosesTheFile)
{
    LocalFileHandler file;
    // Every write to /dev/full fails with "no space left"; the block is larger
    // than the stream buffer so the failure shows in this very write.
    ASSERT_TRUE(file.Open("/dev/full", "a+"));
    const std::string block(1 << 20, 'x');
    file.Write(block.data(), block.size());
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
