/*
 * Runs the path and file helpers on real entries in temporary folders and checks both the return
 * value and what is left on disk. The helpers report in different ways: some give 0 or -1, others
 * true or false, and the size query gives 0 for failure as well. The deletion tests share a
 * fixture that puts a second folder beside the tree, so following a link out of it would show up
 * as lost files.
 */
#include "FileUtils.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::wstring Wide(const fs::path& path)
{
    return path.wstring();
}

TEST(FileUtils, JoinPathAddsOneSeparator)
{
    const struct {
        std::wstring folder, name, joined;
    } cases[] = {
        {L"/opt/Pictavo", L"log", L"/opt/Pictavo/log"},
        {L"/tmp/", L"Pictavo", L"/tmp/Pictavo"},
        {L"", L"name.log", L"name.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.joined);
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined);
        // The narrow overload has to give the same result as the wide one for every row.
        EXPECT_EQ(JoinPath(fs::path(c.folder).string(), fs::path(c.name).string()), fs::path(c.joined).string());
    }
}

TEST(FileUtils, NormalizeSlashesEndsWithOneSlash)
{
    const struct {
        std::wstring path, normalized;
    } cases[] = {
        {L"C:\\a\\b", L"C:/a/b/"},
        {L"/a/b/", L"/a/b/"},
        {L"a\\", L"a/"},
        {L"", L"/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.normalized);
        std::wstring path = c.path;
        // The path is changed in place, so the test works on a copy of the constant row. An empty
        // path becomes "/", which names the root folder.
        NormalizeSlashes(path);
        EXPECT_EQ(path, c.normalized);
    }
}

TEST(FileUtils, GetFileSize64ReportsSizesBeyond32Bits)
{
    TempDir dir;
    WriteTextFile(dir / "empty.bin", "");
    WriteTextFile(dir / "small.bin", std::string(12345, 'x'));
    // Sparse, so it takes no disk space; catches a size kept in 32 bits.
    const std::uintmax_t large = 5ULL << 30;
    // Five times 2^30 is 5,368,709,120; kept in 32 bits it would come out as 1,073,741,824.
    WriteTextFile(dir / "large.bin", "");
    fs::resize_file(dir / "large.bin", large);

    // A missing file and a folder both give 0, the same as an empty file, so a caller cannot tell
    // them apart by size.
    const struct {
        std::string name;
        std::uint64_t size;
    } cases[] = {
        {"empty.bin", 0}, {"small.bin", 12345}, {"large.bin", large}, {"missing.bin", 0}, {".", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetFileSize64(Wide(dir / c.name)), c.size);
    }
}

TEST(FileUtils, SingleEntryHelpersReturnZeroOnSuccess)
{
    TempDir dir;
    WriteTextFile(dir / "file.txt", "x");
    fs::create_directory(dir / "folder");

    EXPECT_EQ(PathExistsLong(Wide(dir / "file.txt"), 0), 0);
    EXPECT_EQ(PathExistsLong(Wide(dir / "file.txt"), 4), 0);
    EXPECT_EQ(PathExistsLong(Wide(dir / "missing"), 0), -1);

    EXPECT_EQ(MakeDirLong(Wide(dir / "new")), 0);
    EXPECT_TRUE(fs::is_directory(dir / "new"));
    // An existing folder is an error here, and so is a missing parent below. CreateDirectoryTree
    // accepts both.
    EXPECT_EQ(MakeDirLong(Wide(dir / "new")), -1);
    EXPECT_EQ(MakeDirLong(Wide(dir / "missing/child")), -1);

    EXPECT_EQ(RemoveFileLong(Wide(dir / "file.txt")), 0);
    EXPECT_FALSE(fs::exists(dir / "file.txt"));
    EXPECT_EQ(RemoveFileLong(Wide(dir / "file.txt")), -1);
    // Removing files must never take a folder with it, even an empty one.
    EXPECT_EQ(RemoveFileLong(Wide(dir / "folder")), -1);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(FileUtils, CreateDirectoryTreeCreatesEveryMissingLevel)
{
    // All four spellings name the same tree, so backslashes, a trailing slash and a doubled one
    // must not add levels or fail. The first level exists already, which mixes found and missing
    // folders in one call.
    const std::wstring paths[] = {L"a/b/c", L"a\\b\\c", L"a/b/c/", L"a//b/c"};
    for (const auto& relative : paths) {
        SCOPED_TRACE(fs::path(relative).string());
        TempDir dir;
        fs::create_directory(dir / "a");
        EXPECT_TRUE(CreateDirectoryTree(Wide(dir.path()) + L"/" + relative));
        EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
        EXPECT_TRUE(CreateDirectoryTree(Wide(dir.path()) + L"/" + relative)) << "an existing tree is fine";
    }
}

TEST(FileUtils, CreateDirectoryTreeFailsWhenAParentIsAFile)
{
    TempDir dir;
    WriteTextFile(dir / "file", "x");
    // A plain file in the middle of the path stops the call, and the file must survive it.
    EXPECT_FALSE(CreateDirectoryTree(Wide(dir / "file/b/c")));
    EXPECT_TRUE(fs::is_regular_file(dir / "file"));
    EXPECT_FALSE(CreateDirectoryTree(L""));
}

// The test framework builds a new fixture for each test, so each gets its own temporary folder and
// no deletion carries over.
class DeleteDirectoryTreeTest : public ::testing::Test {
protected:
    // A folder beside the tree, reachable from inside it only through links.
    void SetUp() override
    {
        fs::create_directories(m_dir / "outside/inner");
        WriteTextFile(m_dir / "outside/sentinel.txt", "keep me");
        WriteTextFile(m_dir / "outside/inner/deep.txt", "keep me too");
        fs::create_directories(m_dir / "tree/sub");
        WriteTextFile(m_dir / "tree/top.txt", "x");
        WriteTextFile(m_dir / "tree/sub/nested.txt", "x");
    }

    void ExpectOutsideIntact()
    {
        EXPECT_EQ(ReadTextFile(m_dir / "outside/sentinel.txt"), "keep me");
        EXPECT_EQ(ReadTextFile(m_dir / "outside/inner/deep.txt"), "keep me too");
    }

    TempDir m_dir;
};

TEST_F(DeleteDirectoryTreeTest, RemovesNestedContent)
{
    EXPECT_TRUE(DeleteDirectoryTree(Wide(m_dir / "tree")));
    EXPECT_FALSE(fs::exists(m_dir / "tree"));
}

TEST_F(DeleteDirectoryTreeTest, EmptiesReadOnlySubFolders)
{
    fs::create_directories(m_dir / "tree/locked/deeper");
    WriteTextFile(m_dir / "tree/locked/deeper/file.txt", "x");
    WriteTextFile(m_dir / "tree/locked/file.txt", "x");
    // Mode 0555 takes away write permission, without which an ordinary user cannot remove entries
    // from a folder. The deletion therefore has to restore it at each level, including the top
    // one.
    chmod((m_dir / "tree/locked/deeper").c_str(), 0555);
    chmod((m_dir / "tree/locked").c_str(), 0555);
    chmod((m_dir / "tree").c_str(), 0555);

    EXPECT_TRUE(DeleteDirectoryTree(Wide(m_dir / "tree")));
    EXPECT_FALSE(fs::exists(m_dir / "tree"));
}

TEST_F(DeleteDirectoryTreeTest, LinkToOutsideFolderIsRemovedNotEntered)
{
    // The three links cover a folder, a file and a target that does not exist. Each must go as an
    // entry of the tree, with its target left alone.
    fs::create_directory_symlink(m_dir / "outside", m_dir / "tree/sub/link-to-outside");
    fs::create_symlink(m_dir / "outside/sentinel.txt", m_dir / "tree/link-to-file");
    fs::create_symlink(m_dir / "nowhere", m_dir / "tree/dangling-link");

    EXPECT_TRUE(DeleteDirectoryTree(Wide(m_dir / "tree")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "tree")));
    ExpectOutsideIntact();
}

TEST_F(DeleteDirectoryTreeTest, PathThatIsALinkIsRemovedAsALink)
{
    fs::create_directory_symlink(m_dir / "outside", m_dir / "link-to-outside");

    // False does not mean that nothing happened: the link is gone, but no folder tree was deleted.
    EXPECT_FALSE(DeleteDirectoryTree(Wide(m_dir / "link-to-outside")));
    // symlink_status looks at the link itself, so even a link whose target had vanished would
    // count as still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "link-to-outside")));
    ExpectOutsideIntact();
}

TEST_F(DeleteDirectoryTreeTest, PlainFileIsDeletedAndReportedFalse)
{
    EXPECT_FALSE(DeleteDirectoryTree(Wide(m_dir / "tree/top.txt")));
    EXPECT_FALSE(fs::exists(m_dir / "tree/top.txt"));
    // A missing path gives the same false as the deleted file above, so the result alone does not
    // tell the two apart.
    EXPECT_FALSE(DeleteDirectoryTree(Wide(m_dir / "missing")));
}

TEST(FileUtils, ListFilesNamesPlainFilesOnly)
{
    TempDir dir;
    WriteTextFile(dir / "b.log", "x");
    WriteTextFile(dir / "a.txt", "x");
    WriteTextFile(dir / ".hidden", "x");
    WriteTextFile(dir / "图片.png", "x");
    fs::create_directories(dir / "sub");
    WriteTextFile(dir / "sub/inside-sub.txt", "x");
    fs::create_directory_symlink(dir / "sub", dir / "link-to-folder");
    fs::create_symlink(dir / "a.txt", dir / "link-to-file");

    // Names come without their folder and in character order, with hidden files included. A link
    // is judged by its target, so the one to a file is listed and the one to a folder is not.
    const std::vector<std::wstring> expected = {L".hidden", L"a.txt", L"b.log", L"link-to-file", L"图片.png"};
    EXPECT_EQ(ListFiles(Wide(dir.path())), expected);
    EXPECT_TRUE(ListFiles(Wide(dir / "missing")).empty());
}

}  // namespace
