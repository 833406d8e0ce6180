/*
 * Checks what the product stores in the machine-wide key store and in config.ini, and what its
 * readers make of it. Values go in through the library's writers and are compared both raw,
 * through StoredValue under names spelled out here, and through the library's own readers. Further
 * tests cover the update of a version, the uninstall entry from creation to deletion, the defaults
 * for values that are missing or too long, and writers whose store cannot be written. SetUp clears
 * both keys, so a test starts without a record.
 */
#include "ConfigFile.h"
#include "ProductKey.h"
#include "UninstallEntry.h"

#include "CRegSettings.h"
#include "EnvironmentScope.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Spelled here on purpose: these are the names other programs and the system
// look for, so the test does not take them from the library.
constexpr wchar_t kProductKey[] = L"SOFTWARE\\Pictavo";
constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pictavo";

// Looks past the library's readers at one stored value. A key that cannot be opened and a value
// that is missing both give nullopt, while a value stored as an empty string comes back as an
// empty string.
std::optional<std::wstring> StoredValue(const wchar_t* keyPath, const wchar_t* name)
{
    CRegSettings reg;
    if (!reg.Open(platform::HKEY_LOCAL_MACHINE, keyPath, false, false))
        return std::nullopt;
    std::vector<wchar_t> buffer(1024, L'\0');
    buffer[0] = L'\x1';  // a value that is missing leaves the marker in place
    // The size is passed in bytes, not characters: 1024 elements times sizeof(wchar_t).
    reg.ReadString(name, buffer.data(), static_cast<platform::DWORD>(buffer.size() * sizeof(wchar_t)));
    if (buffer[0] == L'\x1')
        return std::nullopt;
    return std::wstring(buffer.data());
}

class ProductKeyRecordTest : public ::testing::Test {
protected:
    // The key store does not lie in m_dir, so a record left by one test would still be there for
    // the next.
    void SetUp() override
    {
        CRegSettings reg;
        reg.DeleteTree(platform::HKEY_LOCAL_MACHINE, kProductKey);
        reg.DeleteTree(platform::HKEY_LOCAL_MACHINE, kUninstallKey);
    }

    TempDir m_dir;
    // Must stay below m_dir: members are initialised in the order of their declaration, and this
    // path is built from the folder.
    std::wstring m_configPath = AnsiToWide((m_dir / "config.ini").string());
};

// The installer's record, read back by the readers the other programs use.
TEST_F(ProductKeyRecordTest, InstallerRecordReadsBackUnderItsNames)
{
    // The machine id is written before the record, so the MachineId check below also shows that
    // WriteProductRecord leaves it in place.
    ASSERT_TRUE(WriteProductMachineId(L"3f2a9c0d"));
    ASSERT_TRUE(WriteConfigMachineId(m_configPath, L"3f2a9c0d"));
    ASSERT_TRUE(WriteProductRecord({L"1.0.0.2", L"store7", L"/opt/图片 Pictavo", L"Pictavo Max"}));

    EXPECT_EQ(StoredValue(kProductKey, L"version_str"), L"1.0.0.2");
    EXPECT_EQ(StoredValue(kProductKey, L"channel"), L"store7");
    EXPECT_EQ(StoredValue(kProductKey, L"installDir"), L"/opt/图片 Pictavo");
    EXPECT_EQ(StoredValue(kProductKey, L"appname"), L"Pictavo Max");
    EXPECT_EQ(StoredValue(kProductKey, L"MachineId"), L"3f2a9c0d");
    EXPECT_EQ(ReadTextFile(m_dir / "config.ini"), "[MACHINE]\nMachineId=3f2a9c0d\n");

    EXPECT_EQ(ReadVersionStr(), L"1.0.0.2");
    EXPECT_EQ(ReadChannel(), L"store7");
    EXPECT_EQ(ReadInstallDir(), L"/opt/图片 Pictavo");
    EXPECT_EQ(ReadAppName(), L"Pictavo Max");
    EXPECT_EQ(ReadMachineId(m_configPath), L"3f2a9c0d");
}

TEST_F(ProductKeyRecordTest, UpdaterRecordsBothVersionValues)
{
    ASSERT_TRUE(WriteProductRecord({L"1.0.0.2", L"guanwan", L"/opt/Pictavo", L"Pictavo"}));
    ASSERT_TRUE(WriteUpdatedVersion(L"1.0.0.7"));
    EXPECT_EQ(StoredValue(kProductKey, L"version"), L"1.0.0.7");
    EXPECT_EQ(ReadVersionStr(), L"1.0.0.7");
    EXPECT_EQ(ReadChannel(), L"guanwan") << "the rest of the record stays";
}

TEST_F(ProductKeyRecordTest, UninstallEntryRoundTripsAndGoesWithTheProductKey)
{
    // Four inputs fill six fields: the icon and the uninstaller are paths below the install
    // folder, the host gets an https scheme in front and a slash behind, and the publisher is
    // fixed.
    const UninstallEntry entry = UninstallEntryFor(L"/opt/Pictavo", L"Pictavo Max", L"1.0.0.2", L"127.0.0.1:8443");
    EXPECT_EQ(entry, (UninstallEntry{L"/opt/Pictavo/icon.ico", L"Pictavo Max", L"1.0.0.2", L"Quillbrook",
                                     L"/opt/Pictavo/Uninst.exe", L"https://127.0.0.1:8443/"}));
    EXPECT_EQ(ReadUninstallEntry(), UninstallEntry{}) << "nothing before the installer writes it";
    EXPECT_EQ(StoredValue(kUninstallKey, L"DisplayName"), std::nullopt) << "reading does not create the entry";

    ASSERT_TRUE(WriteUninstallEntry(entry));
    EXPECT_EQ(ReadUninstallEntry(), entry);
    const struct {
        const wchar_t* name;
        // Refers into `entry`, which therefore has to outlive the table.
        const std::wstring& value;
    } stored[] = {{L"DisplayIcon", entry.displayIcon},         {L"DisplayName", entry.displayName},
                  {L"DisplayVersion", entry.displayVersion},   {L"Publisher", entry.publisher},
                  {L"UninstallString", entry.uninstallString}, {L"URLInfoAbout", entry.urlInfoAbout}};
    for (const auto& s : stored)
        EXPECT_EQ(StoredValue(kUninstallKey, s.name), s.value) << WideToAnsi(s.name);

    // Puts something into the product key, so that the MachineId check after the deletion proves a
    // removal and not just a key that was never there.
    ASSERT_TRUE(WriteProductMachineId(L"3f2a9c0d"));
    EXPECT_TRUE(DeleteUninstallEntry());
    EXPECT_TRUE(DeleteProductKey());
    EXPECT_EQ(StoredValue(kUninstallKey, L"DisplayName"), std::nullopt);
    EXPECT_EQ(StoredValue(kProductKey, L"MachineId"), std::nullopt);
    EXPECT_TRUE(DeleteUninstallEntry()) << "an entry already gone is no failure";
    EXPECT_TRUE(DeleteProductKey());
}

// The uninstall report's values: the key store's, else the defaults the
// uninstaller reports with, and the file's machine id when the key has none.
TEST_F(ProductKeyRecordTest, InstalledIdentityFallsBackToTheReportsDefaultsAndTheFilesMachineId)
{
    ASSERT_TRUE(WriteConfigMachineId(m_configPath, L"from-the-file"));
    const std::wstring longest(127, L'7');
    const struct {
        const char* name;
        std::function<bool()> record;
        InstalledIdentity expected;
    } cases[] = {
        {"nothing recorded", [] { return true; }, {L"1.0.0.0", L"", L"from-the-file"}},
        {"the installer's record",
         [] {
             return WriteProductRecord({L"1.0.0.2", L"store7", L"/opt/Pictavo", L"Pictavo"}) &&
                    WriteProductMachineId(L"from-the-key");
         },
         {L"1.0.0.2", L"store7", L"from-the-key"}},
        {"127 characters fit",
         [&] {
             return WriteProductRecord({longest, longest, L"/opt/Pictavo", L"Pictavo"});
         },
         {longest, longest, L"from-the-file"}},
        {"128 characters do not",
         [&] {
             return WriteProductRecord({longest + L"8", longest + L"8", L"/opt/Pictavo", L"Pictavo"});
         },
         {L"1.0.0.0", L"", L"from-the-file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the record of the case before, which would otherwise hide the defaults. It also
        // succeeds in the first round, when there is no key. The config file stays, so its machine
        // id is on hand in each case and loses only to the one stored in the key.
        ASSERT_TRUE(DeleteProductKey());
        ASSERT_TRUE(c.record());
        const InstalledIdentity identity = ReadInstalledIdentity(m_configPath);
        EXPECT_EQ(identity.version, c.expected.version);
        EXPECT_EQ(identity.channel, c.expected.channel);
        EXPECT_EQ(identity.machineId, c.expected.machineId);
    }
}

// Every writer says when its store could not take the value, so its caller can log it.
TEST_F(ProductKeyRecordTest, WritersReportAStoreThatCannotBeWritten)
{
    // A regular file in the place of a folder makes each path below it fail, even for root, whom
    // permission bits would not stop.
    WriteTextFile(m_dir / "not-a-folder", "a file where the stores would be");
    // Has to live until the loop is done: its destructor points the key store back to where it
    // was.
    EnvironmentScope keyStore("PICTAVO_REGISTRY_DIR", (m_dir / "not-a-folder/registry").string());
    const std::wstring unwritableConfig = AnsiToWide((m_dir / "not-a-folder/config.ini").string());

    const struct {
        const char* writer;
        std::function<bool()> write;
    } cases[] = {
        {"WriteProductRecord",
         [] {
             return WriteProductRecord({L"1", L"c", L"/d", L"a"});
         }},
        {"WriteProductMachineId", [] { return WriteProductMachineId(L"id"); }},
        {"WriteUpdatedVersion", [] { return WriteUpdatedVersion(L"1.0.0.7"); }},
        {"WriteUninstallEntry", [] { return WriteUninstallEntry(UninstallEntryFor(L"/d", L"a", L"1", L"h")); }},
        {"WriteOutDir", [&] { return WriteOutDir(unwritableConfig, L"/out"); }},
        {"WriteConfigVersion", [&] { return WriteConfigVersion(unwritableConfig, L"1.0.0.7"); }},
        {"WriteConfigMachineId", [&] { return WriteConfigMachineId(unwritableConfig, L"id"); }},
        {"ClearInstallReportDue", [&] { return ClearInstallReportDue(unwritableConfig); }},
        {"WriteSavedKey", [&] { return WriteSavedKey(unwritableConfig, L""); }},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(c.write()) << c.writer;
}

}  // namespace
