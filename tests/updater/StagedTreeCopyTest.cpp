/*
 * Runs StagedTreeCopy on temporary folders and checks both ways it can end. A finished copy merges
 * the staged tree over the installed one and keeps the replaced files in the backup folder; a
 * failed, stopped or refused copy must leave the installed tree equal to a snapshot taken
 * beforehand. The fixture fills the trees, then a test adds an obstacle, a stop request or a link
 * before calling Run. After a failure, FailedEntry holds the path in the staged tree where the
 * copy gave up.
 */
#include "StagedTreeCopy.h"

#include "TempDir.h"
#include "TreeSnapshot.h"
#include "UpdateFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

class StagedTreeCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two trees overlap in a.txt and lib/old.so, so a run meets replaced files, a file the
        // package lacks, and a new file two folders down.
        WriteNestedFile(m_installed / "a.txt", "old a");
        WriteNestedFile(m_installed / "keep.txt", "not in the package");
        WriteNestedFile(m_installed / "lib/old.so", "old library");
        WriteNestedFile(m_staged / "a.txt", "new a");
        WriteNestedFile(m_staged / "lib/old.so", "new library");
        WriteNestedFile(m_staged / "plugins/deep/new.so", "new plugin");
        // Holds no file, so it reaches the installation only if the copy handles folders as
        // entries of their own.
        fs::create_directories(m_staged / "empty");
    }

    // The folder "b" does not exist yet; the copy has to create it before it can put a replaced
    // file there.
    StagedTreeCopy Copy() const { return StagedTreeCopy(m_staged.path(), m_installed.path(), m_backup.path() / "b"); }

    TempDir m_installed;
    TempDir m_staged;
    TempDir m_backup;
};

TEST_F(StagedTreeCopyTest, ReplacesAndAddsFilesAndKeepsTheRest)
{
    StagedTreeCopy copy = Copy();
    ASSERT_TRUE(copy.Run());

    EXPECT_EQ(ReadTextFile(m_installed / "a.txt"), "new a");
    EXPECT_EQ(ReadTextFile(m_installed / "lib/old.so"), "new library");
    EXPECT_EQ(ReadTextFile(m_installed / "plugins/deep/new.so"), "new plugin");
    EXPECT_EQ(ReadTextFile(m_installed / "keep.txt"), "not in the package");
    EXPECT_TRUE(fs::is_directory(m_installed / "empty"));
    EXPECT_EQ(ReadTextFile(m_backup / "b/a.txt"), "old a") << "replaced files are kept aside until the update ends";
    EXPECT_TRUE(copy.FailedEntry().empty());
    // SnapshotTree returns paths relative to the root, so the name of the temporary folder itself
    // cannot trip this search.
    for (const auto& [path, kind] : SnapshotTree(m_installed.path()))
        EXPECT_EQ(path.find(".~"), std::string::npos) << "temporary file left behind: " << path;
}

TEST_F(StagedTreeCopyTest, KeepsThePermissionsOfTheStagedFile)
{
    // The modes differ on purpose of the check: a copy that kept the mode of the file it replaces
    // would end with 0600 instead of 0755.
    fs::permissions(m_staged / "a.txt", fs::perms(0755));
    fs::permissions(m_installed / "a.txt", fs::perms(0600));
    ASSERT_TRUE(Copy().Run());
    EXPECT_EQ(fs::status(m_installed / "a.txt").permissions() & fs::perms::all, fs::perms(0755));
}

// Each row puts something in the way of one staged entry that sorts after
// entries already copied, so the copy fails midway and must undo them.
TEST_F(StagedTreeCopyTest, AFailureMidwayLeavesTheInstallationAsItWas)
{
    const struct {
        const char* trap;
        std::function<void(const fs::path& installed, const fs::path& staged)> arrange;
        const char* failedEntry;
    } cases[] = {
        {"folder where the package has a file",
         [](const fs::path& installed, const fs::path& staged) {
             WriteNestedFile(installed / "zz.txt/inside.txt", "a folder's file");
             WriteNestedFile(staged / "zz.txt", "file");
         },
         "zz.txt"},
        {"file where the package has a folder",
         [](const fs::path& installed, const fs::path& staged) {
             WriteNestedFile(installed / "zz", "a plain file");
             WriteNestedFile(staged / "zz/inner.txt", "file in folder");
         },
         "zz"},
    };
    // Each row gets folders of its own, so an obstacle or a half-undone copy from one row cannot
    // affect the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        TempDir installed;
        TempDir staged;
        TempDir backup;
        WriteNestedFile(installed.path() / "a.txt", "old a");
        WriteNestedFile(installed.path() / "m/old.txt", "old m");
        WriteNestedFile(staged.path() / "a.txt", "new a");
        WriteNestedFile(staged.path() / "m/old.txt", "new m");
        // Undoing this entry means removing the folder n as well as the file, because the snapshot
        // lists folders too.
        WriteNestedFile(staged.path() / "n/new.txt", "new file in a new folder");
        c.arrange(installed.path(), staged.path());
        // Taken after arrange, so the obstacle itself belongs to the state that must come back.
        const auto before = SnapshotTree(installed.path());

        StagedTreeCopy copy(staged.path(), installed.path(), backup.path() / "b");
        EXPECT_FALSE(copy.Run());

        EXPECT_EQ(SnapshotTree(installed.path()), before);
        // In the second row the entry is the folder zz, not zz/inner.txt: the copy already fails
        // where it needs a folder and finds a plain file.
        EXPECT_EQ(copy.FailedEntry(), staged.path() / c.failedEntry);
    }
}

TEST_F(StagedTreeCopyTest, AStopRequestUndoesWhatWasCopied)
{
    const auto before = SnapshotTree(m_installed.path());
    int asked = 0;
    StagedTreeCopy copy = Copy();
    // The staging folder holds three files, so with one question per file the third comes when two
    // are already copied and have to be undone. The count staying at 3 also shows that nothing is
    // asked after the stop.
    EXPECT_FALSE(copy.Run([&asked] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3) << "the stop is asked before each file";
    EXPECT_EQ(SnapshotTree(m_installed.path()), before);
}

TEST_F(StagedTreeCopyTest, ALinkInTheStagingFolderStopsTheCopyBeforeAnythingChanges)
{
    // Sorts after a.txt, so in name order the link is not the first entry; a.txt must still hold
    // its old text afterwards.
    fs::create_symlink("/etc/passwd", m_staged / "b-link");
    const auto before = SnapshotTree(m_installed.path());
    StagedTreeCopy copy = Copy();
    EXPECT_FALSE(copy.Run());
    EXPECT_EQ(SnapshotTree(m_installed.path()), before);
    EXPECT_EQ(copy.FailedEntry(), m_staged / "b-link");
}

}  // namespace
