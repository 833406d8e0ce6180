/*
 * Checks the list of installed paths that an installation keeps in a text file of its own: how it
 * is written, extended and read back. Each test works in a fresh temporary folder, and the
 * manifest's exact text is compared as well as the parsed result, so order and line ends are fixed
 * too. Writing and adding return 0 or an errno value, while reading returns an optional list with
 * no value when there is no manifest.
 */
#include "InstallManifest.h"

#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

class InstallManifestTest : public ::testing::Test {
protected:
    std::wstring Folder() const { return platform::Utf8ToWide(m_dir.path().string()); }
    fs::path ManifestPath() const { return m_dir / kInstallManifestName; }

    TempDir m_dir;
};

TEST_F(InstallManifestTest, WrittenEntriesComeBackSortedOnceWithTheManifestItself)
{
    // Five entries go in and five lines come out: the second Pictavo.exe is dropped and
    // install.manifest is added.
    ASSERT_EQ(WriteInstallManifest(Folder(), {"Pictavo.exe", "lib/a b.so", "lib", "Pictavo.exe", "照片/说明.txt"}), 0);
    EXPECT_EQ(ReadTextFile(ManifestPath()), "Pictavo.exe\ninstall.manifest\nlib\nlib/a b.so\n照片/说明.txt\n");
    EXPECT_EQ(ReadInstallManifest(Folder()),
              (Entries{"Pictavo.exe", "install.manifest", "lib", "lib/a b.so", "照片/说明.txt"}));
}

TEST_F(InstallManifestTest, AnEntryThatIsNoPlainRelativePathRefusesTheWholeWrite)
{
    // The refused calls below need a manifest to leave untouched; without one, adding would answer
    // ENOENT instead of EINVAL.
    ASSERT_EQ(WriteInstallManifest(Folder(), {"Pictavo.exe"}), 0);
    const std::string before = ReadTextFile(ManifestPath());
    const struct {
        const char* why;
        std::string entry;
    } cases[] = {
        {"a line break would make two entries", "photo\nPictavo.exe"},
        {"a carriage return", "photo\r"},
        {"a NUL", std::string("a\0b", 3)},
        {"absolute", "/etc/passwd"},
        {"parent step", "../Documents/photo.jpg"},
        {"parent step inside", "lib/../../photo.jpg"},
        {"dot step", "./Pictavo.exe"},
        {"empty name", "lib//a.so"},
        {"trailing slash", "lib/"},
        {"empty", ""},
        {"too long", std::string(5000, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(IsInstallManifestEntry(c.entry));
        // Update.exe is acceptable alone, so its absence afterwards shows that one bad entry stops
        // the good ones too.
        EXPECT_EQ(WriteInstallManifest(Folder(), {"Update.exe", c.entry}), EINVAL);
        EXPECT_EQ(AddToInstallManifest(Folder(), {c.entry}), EINVAL);
        EXPECT_EQ(ReadTextFile(ManifestPath()), before);
    }
}

TEST_F(InstallManifestTest, AddingKeepsWhatIsThereAndNeverStartsAManifest)
{
    EXPECT_EQ(AddToInstallManifest(Folder(), {"Pictavo.exe"}), ENOENT);
    // Not even the lock of a write is left in an installation without one.
    EXPECT_TRUE(fs::is_empty(m_dir.path()));
    EXPECT_EQ(ReadInstallManifest(Folder()), std::nullopt);

    ASSERT_EQ(WriteInstallManifest(Folder(), {"Pictavo.exe", "lib/a.so"}), 0);
    ASSERT_EQ(AddToInstallManifest(Folder(), {"lib/b.so", "Pictavo.exe"}), 0);
    EXPECT_EQ(ReadInstallManifest(Folder()), (Entries{"Pictavo.exe", "install.manifest", "lib/a.so", "lib/b.so"}));
}

TEST_F(InstallManifestTest, LinesThatNameNothingOwnableAreNotRead)
{
    // The last line has no line break and still counts.
    WriteTextFile(ManifestPath(), "Pictavo.exe\n../outside\n/etc/passwd\n\nicon.ico");
    EXPECT_EQ(ReadInstallManifest(Folder()), (Entries{"Pictavo.exe", "icon.ico"}));
}

TEST_F(InstallManifestTest, ParentFoldersOfEveryEntryAreListedToo)
{
    // "a" is the parent of two entries but is listed once.
    EXPECT_EQ(WithParentFolders({"a/b/c.so", "a/d", "e"}), (Entries{"a", "a/b", "a/b/c.so", "a/d", "e"}));
}

}  // namespace
