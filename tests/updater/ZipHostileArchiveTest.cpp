// Crafted archives against CZipManager::UnzipAll: every case gives its result
// code, leaves exactly the expected files in the extraction folder, and never
// changes anything around it.
#include "CZipManager.h"
#include "TreeSnapshot.h"
#include "ZipArchiveBuilder.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

using Snapshot = std::map<std::string, std::string>;

// Rows fill these fields by position, so a new field belongs at the end with a default, as with
// opens.
struct HostileCase {
    const char* trap;
    std::vector<ZipEntrySpec> entries;
    // Runs on the finished archive, before prepare; an empty function is skipped.
    std::function<void(const fs::path& archive)> patch;
    // Sets up the extraction folder before the reference snapshot is taken, so what it plants
    // outside that folder would not count as a change.
    std::function<void(const fs::path& base, const fs::path& root)> prepare;
    // Zero means UnzipAll must return true; any other value means it must return false.
    std::uint32_t expectedCode;
    // Complete content of the extraction folder, keyed by relative path, so an extra file fails
    // the case just as a missing one does.
    Snapshot expectedBase;
    // When false, Open itself must fail, extraction is not tried, and expectedCode is the code
    // Open leaves behind.
    bool opens = true;
};

// The 64-bit type carries into the table's sizes: kMiB * 8 / 5 multiplies first and gives 1677721
// bytes, where 8 / 5 on its own would be 1.
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;

// Names are distinct (f0, f1 and so on) and the data is empty, so only the number of entries
// stands out.
std::vector<ZipEntrySpec> ManyEmptyEntries(int count)
{
    std::vector<ZipEntrySpec> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back(Stored(DosEntry("f" + std::to_string(i), "")));
    return entries;
}

// DeepName(16) is sixteen "d/" plus "x.txt", just 37 characters, so the depth is tested apart from
// the name length.
std::string DeepName(int depth)
{
    std::string name;
    for (int i = 0; i < depth; ++i)
        name += "d/";
    return name + "x.txt";
}

// Escaping names are mostly expected to succeed with code 0 under their cleaned path, not to be
// refused. Unix file types are expected to be ignored: the symlink entry becomes a plain file
// holding its target text, and setuid 06755 ends up as 755.
std::vector<HostileCase> HostileCases()
{
    const std::uint32_t kOk = 0;
    // Shared by the size, ratio, count, depth and name-length cases. For the overlapping records,
    // 300 MiB over 1.6 MiB is a ratio of 187.5, below 200, while four records together declare
    // 1200 MiB.
    const std::uint32_t kOverLimit = 0x6000000;
    // Each limit case starts with a harmless entry: the check comes before the first byte is written.
    const ZipEntrySpec harmless = DosEntry("first.txt", "written only if nothing is over a limit");
    return {
        {"zip-with-backslash-dotdot-entry",
         {DosEntry("..\\..\\Windows\\x.dll", "dll")},
         {},
         {},
         kOk,
         {{"Windows", "dir"}, {"Windows/x.dll", "file 644 dll"}}},
        {"zip-with-dotdot-entry", {DosEntry("../x.txt", "up")}, {}, {}, kOk, {{"x.txt", "file 644 up"}}},
        {"zip-with-inner-dotdot-entry",
         {DosEntry("a/../../x.txt", "inner")},
         {},
         {},
         kOk,
         {{"x.txt", "file 644 inner"}}},
        {"zip-with-drive-prefix-entry", {DosEntry("C:\\x.txt", "drive")}, {}, {}, kOk, {{"x.txt", "file 644 drive"}}},
        {"zip-with-absolute-entry", {DosEntry("/x.txt", "root")}, {}, {}, kOk, {{"x.txt", "file 644 root"}}},
        {"zip-with-trailing-dotdot-entry", {DosEntry("a/..", "up")}, {}, {}, 0x200, {{"a", "dir"}}},
        {"zip-with-folder-entry", {DosEntry("a/b/", "", 0x10)}, {}, {}, kOk, {{"a", "dir"}, {"a/b", "dir"}}},
        {"zip-with-parents-without-entries",
         {DosEntry("p/q/r.txt", "deep")},
         {},
         {},
         kOk,
         {{"p", "dir"}, {"p/q", "dir"}, {"p/q/r.txt", "file 644 deep"}}},
        {"zip-with-unix-modes",
         {UnixEntry("bin/", "", 040755), UnixEntry("bin/tool.exe", "run", 0100755),
          UnixEntry("doc.txt", "doc", 0100644)},
         {},
         {},
         kOk,
         {{"bin", "dir"}, {"bin/tool.exe", "file 755 run"}, {"doc.txt", "file 644 doc"}}},
        {"zip-with-empty-file", {DosEntry("empty.txt", "")}, {}, {}, kOk, {{"empty.txt", "file 644 "}}},
        {"zip-with-symlink-entry",
         {UnixEntry("link.txt", "../../x.txt", 0120777)},
         {},
         {},
         kOk,
         {{"link.txt", "file 644 ../../x.txt"}}},
        {"zip-with-fifo-entry", {UnixEntry("pipe", "", 010666)}, {}, {}, kOk, {{"pipe", "file 644 "}}},
        {"zip-with-setuid-entry", {UnixEntry("su.exe", "root", 0106755)}, {}, {}, kOk, {{"su.exe", "file 755 root"}}},
        {"zip-with-nul-in-name",
         {DosEntry("evilX.txt", "nul")},
         [](const fs::path& archive) { PatchBytes(archive, "evilX.txt", std::string_view("evil\0.txt", 9)); },
         {},
         0x700,
         {}},
        {"zip-with-control-char-in-name", {DosEntry("evil\n.txt", "ctl")}, {}, {}, 0x700, {}},
        // Every record is read before the first byte is written, so a bad one later on stops it all.
        {"zip-stops-at-first-failure",
         {DosEntry("first.txt", "1"), DosEntry("bad\x01.txt", "2"), DosEntry("third.txt", "3")},
         {},
         {},
         0x700,
         {}},
        {"zip-with-size-lie-smaller", {DeclaringSize(DosEntry("lie.txt", "0123456789"), 4)}, {}, {}, 0x5000000, {}},
        {"zip-with-size-lie-larger", {DeclaringSize(DosEntry("lie.txt", "0123456789"), 100)}, {}, {}, 0x5000000, {}},
        {"zip-with-local-header-mismatch",
         {Stored(DosEntry("m.txt", "method"))},
         [](const fs::path& archive) {
             // These ten bytes are the local header's signature, version, flags and method. Only
             // the method changes, from 0 (stored) to 8 (deflated); the central record has another
             // signature and keeps 0, so the two disagree. The explicit lengths are needed because
             // the literals contain NULs.
             PatchBytes(archive, std::string_view("PK\3\4\x14\0\0\0\0\0", 10),
                        std::string_view("PK\3\4\x14\0\0\0\x08\0", 10));
         },
         {},
         0x700,
         {}},
        {"zip-with-encrypted-entry-without-password",
         {Encrypted(DosEntry("secret.txt", "hidden"), "pw")},
         {},
         {},
         0x1000,
         {}},
        {"zip-entry-through-symlinked-folder",
         {DosEntry("linked/x.txt", "through")},
         {},
         [](const fs::path& base, const fs::path& root) {
             // The link needs an existing parent folder. Its target lies inside root, so a file
             // written through it would show up in the snapshot comparison.
             fs::create_directories(base);
             fs::create_directory_symlink(root / "outside", base / "linked");
         },
         0x200,
         {{"linked", "link placeholder"}}},
        {"zip-entry-over-symlinked-file",
         {DosEntry("victim.txt", "overwrite")},
         {},
         [](const fs::path& base, const fs::path& root) {
             fs::create_directories(base);
             // Writing through this link would replace the text of sentinel.txt, which the
             // snapshot of root would reveal.
             fs::create_symlink(root / "sentinel.txt", base / "victim.txt");
         },
         0x200,
         {{"victim.txt", "link placeholder"}}},
        {"zip-declaring-1-GiB-of-zeros",
         {harmless, DeclaringSize(Stored(DosEntry("zeros.bin", std::string(4096, '\0'))), kGiB + 1)},
         {},
         {},
         kOverLimit,
         {}},
        {"zip-expanding-over-200-to-1",
         {harmless, DosEntry("zeros.bin", std::string(2 * kMiB, '\0'))},
         {},
         {},
         kOverLimit,
         {}},
        // Within the ratio one by one (1.6 MiB stored, 300 MiB declared), over the total together.
        {"zip-with-overlapping-directory-records",
         {DeclaringSize(Stored(DosEntry("big.bin", std::string(kMiB * 8 / 5, 'x'))), 300 * kMiB)},
         [](const fs::path& archive) { RepeatCentralRecords(archive, 4); },
         {},
         kOverLimit,
         {}},
        {"zip-with-20000-entries", ManyEmptyEntries(20000), {}, {}, kOverLimit, {}},
        {"zip-with-too-deep-name", {harmless, DosEntry(DeepName(16), "deep")}, {}, {}, kOverLimit, {}},
        {"zip-with-too-long-name", {harmless, DosEntry(std::string(600, 'n'), "long")}, {}, {}, kOverLimit, {}},
        {"not-a-zip",
         {DosEntry("a.txt", "a")},
         [](const fs::path& archive) { WriteTextFile(archive, "PK but not really an archive"); },
         {},
         0x200,
         {},
         false},
    };
}

// Files named like the traps' targets at every level above the extraction folder.
void PlantSentinels(const fs::path& root)
{
    fs::create_directories(root / "Windows");
    // This folder also has to exist before WriteZip, which puts Update.zip into it.
    fs::create_directories(root / "install/Update");
    fs::create_directories(root / "outside");
    WriteTextFile(root / "sentinel.txt", "sentinel");
    // Each x.txt has its own text. From install/Update/staging, one "../" reaches "update x", two
    // reach "install x" and three reach "root x", so a changed snapshot shows which level was hit.
    WriteTextFile(root / "x.txt", "root x");
    WriteTextFile(root / "Windows/x.dll", "root dll");
    WriteTextFile(root / "install/x.txt", "install x");
    WriteTextFile(root / "install/Update/x.txt", "update x");
}

// Links planted by a case are compared by presence; their targets are absolute temp paths.
Snapshot WithLinkTargetsHidden(Snapshot snapshot)
{
    // Works on the by-value copy. The paths stay as keys, so a link that was removed or replaced
    // by a file still fails the comparison.
    for (auto& [path, description] : snapshot) {
        if (description.starts_with("link "))
            description = "link placeholder";
    }
    return snapshot;
}

}  // namespace

// Each case runs in a fresh temporary tree in a fixed order: plant sentinels, write the archive,
// patch it, prepare the folder, take the snapshot, extract, compare.
TEST(ZipHostileArchives, EachCaseGivesItsCodeAndWritesNothingOutsideTheBaseFolder)
{
    // An absolute name taken literally would land here, so a leftover file must not be mistaken
    // for the result of a case.
    ASSERT_FALSE(fs::exists("/x.txt"));
    for (const HostileCase& hostile : HostileCases()) {
        SCOPED_TRACE(hostile.trap);
        TempDir dir;
        const fs::path root = dir.path();
        const fs::path base = root / "install/Update/staging";
        const fs::path archive = root / "install/Update/Update.zip";
        PlantSentinels(root);
        WriteZip(archive, hostile.entries);
        if (hostile.patch)
            hostile.patch(archive);
        if (hostile.prepare)
            hostile.prepare(base, root);
        // Taken after patching and preparing, and without the extraction folder, so the only
        // difference that can appear later comes from opening or extracting.
        const Snapshot before = SnapshotTree(root, base);

        CZipManager manager;
        // A mismatch here ends the whole test, as extraction would mean nothing; the EXPECT checks
        // below let the remaining cases run.
        ASSERT_EQ(manager.Open(archive.wstring().c_str(), nullptr), hostile.opens);
        if (hostile.opens) {
            ASSERT_TRUE(manager.SetUnzipDir(base.wstring().c_str()));
            EXPECT_EQ(manager.UnzipAll(), hostile.expectedCode == 0);
        }

        // Checked for archives that did not open as well: "not-a-zip" expects 0x200 from Open
        // alone.
        EXPECT_EQ(ZipLastResult(), hostile.expectedCode);
        // For the limit cases this is empty, so even the harmless first entry must not have been
        // written.
        EXPECT_EQ(WithLinkTargetsHidden(SnapshotTree(base)), hostile.expectedBase);
        EXPECT_EQ(SnapshotTree(root, base), before);
        EXPECT_FALSE(fs::exists("/x.txt"));
    }
}
