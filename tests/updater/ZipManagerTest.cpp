/*
 * Each test builds an archive in a fresh temporary folder, has CZipManager open and unpack it, and
 * then compares the files on disk and ZipLastResult() with what the entries call for. The fixture
 * holds both paths, so a test can write a second archive over the first and unpack into the same
 * folder again. One test goes below the manager and reads entry records straight from
 * ZipArchiveReader, because only there can all three entry times be compared.
 */
#include "CZipManager.h"
#include "ZipArchiveBuilder.h"
#include "ZipArchiveReader.h"
#include "ZipEntryTimes.h"

#include "StandardError.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Expected values of ZipLastResult(). That function takes no manager, so a test has to read it
// directly after the call it is about, before another call can change it.
constexpr std::uint32_t kCannotOpenOrCreate = 0x200;
constexpr std::uint32_t kEntryNotFound = 0x500;
constexpr std::uint32_t kBadPassword = 0x1000;
constexpr std::uint32_t kBadArgument = 0x10000;

// The mask drops the file type and keeps the permission, set-id and sticky bits. If stat fails,
// the test is marked as failed but goes on, and the zeroed struct gives mode 0.
mode_t ModeOf(const fs::path& file)
{
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

struct timespec ModificationTimeOf(const fs::path& file)
{
    struct stat status {};
    EXPECT_EQ(stat(file.c_str(), &status), 0) << file;
    return status.st_mtim;
}

// Compresses well but is not trivially repetitive, and spans many 16 KiB blocks.
std::string LargeContent()
{
    std::string data;
    // The fixed seed makes every run produce the same bytes, so a failure can be repeated.
    std::uint32_t state = 12345;
    // 204800 bytes make twelve full blocks of 16384 and a last one of 8192, so a short final block
    // is covered too.
    for (int i = 0; i < 200 * 1024; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition. The first step turns 12345 into
        // 3554416254.
        state = state * 1103515245u + 12345u;
        // The upper half is used because the low bits of such a generator repeat after a few
        // steps. The first state gives 54236, which is 0 modulo 7 and so 'a'; the letters run from
        // 'a' to 'g'.
        data += static_cast<char>('a' + ((state >> 16) % 7));
    }
    return data;
}

class ZipManagerTest : public ::testing::Test {
protected:
    void Build(const std::vector<ZipEntrySpec>& entries) { WriteZip(m_archive, entries); }

    // The order matters: SetUnzipDir fails while no archive is open, and && skips it when Open has
    // already failed.
    bool OpenInto(CZipManager& manager, const char* password = nullptr)
    {
        return manager.Open(m_archive.wstring().c_str(), password) && manager.SetUnzipDir(m_base.wstring().c_str());
    }

    // Must stay ahead of the two paths, whose initialisers use it; members are initialised in the
    // order of their declaration.
    TempDir m_dir;
    fs::path m_archive = m_dir / "Update.zip";
    fs::path m_base = m_dir / "staging";
};

}  // namespace

TEST_F(ZipManagerTest, ReadOnlyWindowsEntryIsCreatedReadOnlyAndCannotBeReplacedLater)
{
    // 0x21 combines the DOS read-only bit 0x01 with the archive bit 0x20; the first one is what
    // turns into mode 0444.
    Build({DosEntry("ro.txt", "first", 0x21)});
    CZipManager first;
    ASSERT_TRUE(OpenInto(first));
    ASSERT_TRUE(first.UnzipAll());
    EXPECT_EQ(ModeOf(m_base / "ro.txt"), 0444u);

    // Same archive path and same entry name, so the second manager runs into the read-only file
    // left by the first.
    Build({DosEntry("ro.txt", "second", 0x21)});
    CZipManager second;
    ASSERT_TRUE(OpenInto(second));
    EXPECT_FALSE(second.UnzipAll());
    EXPECT_EQ(ZipLastResult(), kCannotOpenOrCreate);
    // The old text shows that the failed attempt did not empty the file either.
    EXPECT_EQ(ReadTextFile(m_base / "ro.txt"), "first");
}

TEST_F(ZipManagerTest, UnixEntryWithoutOwnerWriteIsReadOnly)
{
    // 0100444 is the Unix type for a regular file, 0100000, plus read permission for everyone.
    Build({UnixEntry("locked.txt", "x", 0100444)});
    CZipManager manager;
    ASSERT_TRUE(OpenInto(manager));
    ASSERT_TRUE(manager.UnzipAll());
    EXPECT_EQ(ModeOf(m_base / "locked.txt"), 0444u);
}

TEST_F(ZipManagerTest, DataSpanningManyBlocksArrivesIntact)
{
    const std::string large = LargeContent();
    // The same bytes go in twice, once through Stored(), so both forms of entry data are checked
    // over many blocks.
    Build({DosEntry("big.bin", large), Stored(DosEntry("stored.bin", large))});
    CZipManager manager;
    ASSERT_TRUE(OpenInto(manager));
    ASSERT_TRUE(manager.UnzipAll());
    EXPECT_EQ(ReadTextFile(m_base / "big.bin"), large);
    EXPECT_EQ(ReadTextFile(m_base / "stored.bin"), large);
}

// The window's close reaches the unpacking between two blocks, not after the entry.
TEST_F(ZipManagerTest, AStopRequestEndsUnpackingAtTheNextBlockAndLeavesNoPartialFile)
{
    Build({DosEntry("big.bin", LargeContent())});
    CZipManager manager;
    int blocks = 0;
    // The check answers false for the first and second question and true for the third, which is
    // why the count below must be exactly 3.
    manager.SetStopCheck([&blocks] { return ++blocks > 2; });
    ASSERT_TRUE(OpenInto(manager));

    EXPECT_FALSE(manager.UnzipAll());

    EXPECT_EQ(ZipLastResult(), 0x7000000u);
    EXPECT_EQ(blocks, 3) << "asked once per block until it said stop";
    EXPECT_FALSE(fs::exists(m_base / "big.bin"));
}

TEST_F(ZipManagerTest, FileTimesComeFromDosTimeUnlessAnExtendedTimestampGivesThem)
{
    // The unrelated block is two bytes of id, two of size (3) and three of data. Its length 7 is
    // given explicitly because the size holds a zero byte, at which a plain C string would end
    // after three bytes.
    ZipEntrySpec stamped = DosEntry("stamped.txt", "t");
    // An unrelated block first, so the walk has to step over it by its size.
    stamped.localExtra =
        std::string("\xfe\xca\x03\x00xyz", 7) + ExtendedTimestampBlock(0x3, {1'000'000'000, 1'100'000'000});
    Build({DosEntry("dos.txt", "d"), stamped});
    CZipManager manager;
    ASSERT_TRUE(OpenInto(manager));
    ASSERT_TRUE(manager.UnzipAll());

    std::tm local = BuiltEntryLocalTime();
    // -1 lets mktime work out whether daylight saving applied on that date; a DOS time is local
    // and carries no such mark.
    local.tm_isdst = -1;
    EXPECT_EQ(ModificationTimeOf(m_base / "dos.txt").tv_sec, std::mktime(&local));
    EXPECT_EQ(ModificationTimeOf(m_base / "stamped.txt").tv_sec, 1'000'000'000);
    // The access time is taken before anything reads the file's text, since reading could move it.
    struct stat status {};
    ASSERT_EQ(stat((m_base / "stamped.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_atim.tv_sec, 1'100'000'000);
}

TEST_F(ZipManagerTest, ExtendedTimestampFillsTheRecordInFlagOrder)
{
    // Flag bits 0x1, 0x2 and 0x4 announce modification, access and creation time. Only announced
    // times are stored, in that order, so with 0x4 alone the first value is the creation time.
    ZipEntrySpec all = DosEntry("all.txt", "a");
    all.localExtra = ExtendedTimestampBlock(0x7, {100, 200, 300});
    ZipEntrySpec creationOnly = DosEntry("creation.txt", "c");
    creationOnly.localExtra = ExtendedTimestampBlock(0x4, {400});
    ZipEntrySpec cutShort = DosEntry("short.txt", "s");
    cutShort.localExtra = ExtendedTimestampBlock(0x7, {500});  // announces three, holds one
    Build({all, creationOnly, cutShort});

    auto reader = ZipArchiveReader::Open(m_archive.wstring(), nullptr);
    ASSERT_NE(reader, nullptr);
    ZipEntry entry;
    ASSERT_EQ(reader->Describe(0, entry), ZipResult::Ok);
    EXPECT_EQ(entry.lastWriteTime, UnixTimeToFileTime(100));
    EXPECT_EQ(entry.lastAccessTime, UnixTimeToFileTime(200));
    EXPECT_EQ(entry.creationTime, UnixTimeToFileTime(300));
    // FILETIME counts 100 ns steps from 1601. The large number is the distance to 1970, and 100
    // seconds add 100 * 10,000,000 steps.
    EXPECT_EQ(UnixTimeToFileTime(100), 116'444'736'000'000'000u + 1'000'000'000u);

    ASSERT_EQ(reader->Describe(1, entry), ZipResult::Ok);
    EXPECT_EQ(entry.creationTime, UnixTimeToFileTime(400));
    // Both unannounced times fall back to one common value. The record is reused between calls, so
    // values left from index 0 (100 and 200) would fail here.
    EXPECT_EQ(entry.lastWriteTime, entry.lastAccessTime);
    EXPECT_NE(entry.lastWriteTime, UnixTimeToFileTime(400));

    ASSERT_EQ(reader->Describe(2, entry), ZipResult::Ok);
    EXPECT_EQ(entry.lastWriteTime, UnixTimeToFileTime(500));
    EXPECT_NE(entry.lastAccessTime, UnixTimeToFileTime(500));
}

TEST_F(ZipManagerTest, CountAndCleanedNamesAndIndexChecks)
{
    // Cleaning drops the parent steps and the drive and turns backslashes into slashes, while the
    // folder entry keeps its final slash.
    Build({DosEntry("..\\..\\Windows\\x.dll", "1"), DosEntry("C:/dir/y.txt", "2"), DosEntry("dir/", "", 0x10)});
    CZipManager manager;
    ASSERT_TRUE(OpenInto(manager));
    int count = 0;
    ASSERT_TRUE(manager.GetItemCount(count));
    EXPECT_EQ(count, 3);

    const std::wstring expected[] = {L"Windows/x.dll", L"dir/y.txt", L"dir/"};
    // Backwards and forwards, so the reader has to restart its walk.
    for (int index : {2, 0, 1, 2}) {
        SCOPED_TRACE(index);
        std::wstring name;
        ASSERT_TRUE(manager.GetItemName(index, name));
        EXPECT_EQ(name, expected[index]);
    }
    // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end.
    for (int index : {-2, 3, 1000}) {
        SCOPED_TRACE(index);
        std::wstring name;
        EXPECT_FALSE(manager.GetItemName(index, name));
        EXPECT_EQ(ZipLastResult(), kBadArgument);
        EXPECT_FALSE(manager.UnzipItemByIndex(index, L"out.txt"));
        EXPECT_EQ(ZipLastResult(), kBadArgument);
    }
}

TEST_F(ZipManagerTest, UnzipItemByNameMatchesRawNamesIgnoringCaseAndKeepsOnlyTheFileName)
{
    Build({DosEntry("Dir/Config.INI", "[CONFIG]"), DosEntry("other.txt", "o")});
    CZipManager manager;
    ASSERT_TRUE(OpenInto(manager));
    // The lookup compares the whole stored path without regard to case. Of the relative output
    // path only settings.ini survives, placed directly in the extraction folder.
    ASSERT_TRUE(manager.UnzipItemByName(L"dir/config.ini", L"elsewhere/deeper/settings.ini"));
    EXPECT_EQ(ReadTextFile(m_base / "settings.ini"), "[CONFIG]");
    EXPECT_FALSE(fs::exists(m_base / "elsewhere"));

    const std::string missing =
        StandardErrorOf([&] { EXPECT_FALSE(manager.UnzipItemByName(L"absent.txt", L"a.txt")); });
    EXPECT_EQ(ZipLastResult(), kEntryNotFound);
    EXPECT_EQ(missing, "qelt: 查找待解压的子项失败. 错误代码：0x00000500\n");

    const std::string null = StandardErrorOf([&] { EXPECT_FALSE(manager.UnzipItemByName(nullptr, L"a.txt")); });
    EXPECT_EQ(null, "qelt: 待解压的子项名为NULL. 错误代码：0x00010000\n");
}

TEST_F(ZipManagerTest, UnzipItemByIndexWritesAnAbsoluteOutputPathAsGiven)
{
    Build({DosEntry("inner/a.txt", "abs")});
    CZipManager manager;
    ASSERT_TRUE(OpenInto(manager));
    // The test does not create chosen/place, so unpacking has to make the missing folders itself.
    const fs::path target = m_dir / "chosen/place/out.txt";
    ASSERT_TRUE(manager.UnzipItemByIndex(0, target.wstring().c_str()));
    EXPECT_EQ(ReadTextFile(target), "abs");
    EXPECT_FALSE(fs::exists(m_base / "inner"));
}

TEST_F(ZipManagerTest, DefaultExtractionFolderIsTheArchivePathWithoutExtension)
{
    Build({DosEntry("a.txt", "default")});
    CZipManager manager;
    ASSERT_TRUE(manager.Open(m_archive.wstring().c_str(), nullptr));
    // Passing null picks the default: Update.zip unpacks into Update beside it.
    ASSERT_TRUE(manager.SetUnzipDir(nullptr));
    ASSERT_TRUE(manager.UnzipAll());
    EXPECT_EQ(ReadTextFile(m_dir / "Update/a.txt"), "default");
}

TEST_F(ZipManagerTest, EncryptedEntryWithAWrongPasswordIsRefusedBeforeAnythingIsWritten)
{
    // Opening succeeds even with a wrong password; the refusal comes only from UnzipAll. "Right"
    // differs from the real one just in case.
    Build({Encrypted(DosEntry("secret.txt", "hidden words"), "right")});
    for (const char* password : {"wrong", "Right", ""}) {
        SCOPED_TRACE(password);
        CZipManager manager;
        ASSERT_TRUE(OpenInto(manager, password));
        EXPECT_FALSE(manager.UnzipAll());
        EXPECT_EQ(ZipLastResult(), kBadPassword);
        EXPECT_FALSE(fs::exists(m_base / "secret.txt"));
    }
}

TEST_F(ZipManagerTest, OperationsWithoutAnOpenArchiveFailAndReportWhatTheyShould)
{
    CZipManager manager;
    int count = 0;
    EXPECT_FALSE(manager.GetItemCount(count));
    EXPECT_EQ(ZipLastResult(), kBadArgument);
    EXPECT_FALSE(manager.UnzipAll());
    EXPECT_EQ(ZipLastResult(), kBadArgument);

    EXPECT_EQ(StandardErrorOf([&] { EXPECT_FALSE(manager.SetUnzipDir(L"/tmp")); }),
              "qelt: 设置压缩路径失败. 错误代码：0x00010000\n");
    // The calls above left 0x00010000 behind, yet the message shows 0, so this report does not
    // carry over their result.
    EXPECT_EQ(StandardErrorOf([&] { EXPECT_FALSE(manager.Open(nullptr, nullptr)); }),
              "qelt: 压缩文件名为NULL. 错误代码：0x00000000\n");
    const fs::path missing = m_dir / "missing.zip";
    EXPECT_EQ(StandardErrorOf([&] { EXPECT_FALSE(manager.Open(missing.wstring().c_str(), nullptr)); }),
              "qelt: 加载压缩文件失败. 错误代码：0x00000000\n");
}

TEST_F(ZipManagerTest, ReleaseDestroysAnObjectMadeWithNew)
{
    Build({DosEntry("a.txt", "a")});
    // Release() frees the object itself, so it suits only objects made with new, and the pointer
    // must not be used or deleted afterwards.
    CZipManager* manager = new CZipManager;
    ASSERT_TRUE(manager->Open(m_archive.wstring().c_str(), nullptr));
    manager->Release();  // ASan reports a leak if the archive or object survives
}
