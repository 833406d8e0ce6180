/*
 * Checks which source wins when settings are read from the registry's product key and from
 * config.ini, and how the saved key is kept in that file. Application name and channel fall back
 * to built-in defaults, while the machine id falls back from the registry to the file. Each test
 * starts with the product key deleted and a config path in a temporary folder, then fills either
 * source through the fixture's helpers before calling the readers.
 */
#include "ConfigFile.h"
#include "ProductKey.h"

#include "CRegSettings.h"
#include "EnvironmentScope.h"
#include "ProcessUtils.h"
#include "Profile.h"
#include "Registry.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr wchar_t kProductKey[] = L"SOFTWARE\\Pictavo";

class ConfigStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Values left by an earlier test would hide the defaults, and the first test needs the key
        // to be absent.
        CRegSettings reg;
        reg.DeleteTree(platform::HKEY_LOCAL_MACHINE, kProductKey);
        m_configPath = AnsiToWide((m_dir / "config.ini").string());
    }

    static void WriteProductValue(const wchar_t* name, const std::wstring& value)
    {
        CRegSettings reg;
        // SetUp has deleted the key, so this Open has to create it. A failed ASSERT leaves only
        // this helper; the calling test runs on.
        ASSERT_TRUE(reg.Open(platform::HKEY_LOCAL_MACHINE, kProductKey, false, true));
        ASSERT_TRUE(reg.WriteString(name, value));
    }

    static bool ProductKeyExists()
    {
        platform::HKEY key = nullptr;
        // Asks for read access through the plain call, because a check that created the key would
        // defeat the test that waits for its creation.
        const bool exists =
            platform::RegOpenKey(platform::HKEY_LOCAL_MACHINE, kProductKey, platform::KEY_READ, &key) == 0;
        if (exists)
            platform::RegCloseKey(key);
        return exists;
    }

    void WriteConfig(const std::string& text) { WriteTextFile(m_dir / "config.ini", text); }
    std::string ReadConfig() const { return ReadTextFile(m_dir / "config.ini"); }

    TempDir m_dir;
    std::wstring m_configPath;
};

TEST_F(ConfigStoreTest, MissingProductKeyIsCreatedAndDefaultsApply)
{
    WriteConfig("[MACHINE]\nMachineId=abc123\n");
    ASSERT_FALSE(ProductKeyExists());

    // This read is what creates the key: it is absent just before and present just after.
    EXPECT_EQ(ReadAppName(), L"Pictavo");
    EXPECT_TRUE(ProductKeyExists());
    EXPECT_EQ(ReadVersionStr(), L"");
    EXPECT_EQ(ReadChannel(), L"guanwan");
    EXPECT_EQ(ReadMachineId(m_configPath), L"abc123");
}

TEST_F(ConfigStoreTest, ProductValuesOverDefaultsAndTheirBudgets)
{
    WriteProductValue(L"appname", L"图片转换");
    WriteProductValue(L"channel", L"store_01");
    WriteProductValue(L"MachineId", L"feedbeef");
    WriteConfig("[MACHINE]\nMachineId=from-file\n");

    EXPECT_EQ(ReadAppName(), L"图片转换");
    EXPECT_EQ(ReadChannel(), L"store_01");
    EXPECT_EQ(ReadMachineId(m_configPath), L"feedbeef");

    // A version of 63 characters comes back whole, while 64 and 200 read as empty rather than cut
    // short.
    const struct {
        size_t length;
        bool fits;
    } versions[] = {{63, true}, {64, false}, {200, false}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.length);
        const std::wstring version(v.length, L'1');
        WriteProductValue(L"version_str", version);
        EXPECT_EQ(ReadVersionStr(), v.fits ? version : L"");
    }

    // Here 127 characters still fit. At 128 the registry value is passed over and the file's id is
    // used, so an over-long id does not end in an empty one.
    WriteProductValue(L"MachineId", std::wstring(127, L'f'));
    EXPECT_EQ(ReadMachineId(m_configPath), std::wstring(127, L'f'));
    WriteProductValue(L"MachineId", std::wstring(128, L'f'));
    EXPECT_EQ(ReadMachineId(m_configPath), L"from-file") << "an over-long id reads as absent";
}

TEST_F(ConfigStoreTest, FileItemsMatchWithoutRegardToCase)
{
    // Section and item names differ in case from those used elsewhere in these tests, and the CRLF
    // endings check that no carriage return ends up in a value.
    WriteConfig("; written by hand\r\n[config]\r\nOUT_DIR=/home/me/Pictures\r\n[machine]\r\nMACHINEID=x1\r\n");
    EXPECT_EQ(ReadOutDir(m_configPath), L"/home/me/Pictures");
    EXPECT_EQ(ReadMachineId(m_configPath), L"x1");
    EXPECT_EQ(ReadOutDir(m_configPath + L".missing"), L"");
}

TEST_F(ConfigStoreTest, ServiceUrlsDefaultToHttpsOnTheServiceHost)
{
    // No config file has been written yet, so these are the built-in addresses.
    EXPECT_EQ(ReadVersionUrl(m_configPath), L"https://service.pictavo.example/Soft/Sys/GetNewVersion");
    EXPECT_EQ(ReadLoginUrl(m_configPath), L"https://service.pictavo.example/Soft/Oauth/Login");
    EXPECT_EQ(ReadInstallStatisticsUrl(m_configPath), L"https://service.pictavo.example/Soft/Sys/InstallationPackage");

    // service_host replaces host and port but keeps https and the path; login_url replaces the
    // whole address, scheme included, even with service_host set.
    WriteConfig("[Config]\nservice_host=127.0.0.1:8443\nlogin_url=http://127.0.0.1:9000/login\n");
    EXPECT_EQ(ReadVersionUrl(m_configPath), L"https://127.0.0.1:8443/Soft/Sys/GetNewVersion");
    EXPECT_EQ(ReadLoginUrl(m_configPath), L"http://127.0.0.1:9000/login") << "an edited address wins";
}

TEST_F(ConfigStoreTest, SavedKeyRoundTripsProtected)
{
    // Covers ASCII, characters outside it, and 300 characters, more than the version and the
    // machine id may have.
    for (const std::wstring& key : {std::wstring(L"token-123"), std::wstring(L"账户密钥 ✓"), std::wstring(300, L'k')}) {
        SCOPED_TRACE(WideToAnsi(key));
        ASSERT_TRUE(WriteSavedKey(m_configPath, key));
        EXPECT_EQ(ReadConfig().find(WideToAnsi(key)), std::string::npos) << "stored in the clear";
        EXPECT_EQ(ReadSavedKey(m_configPath), key);
    }
}

TEST_F(ConfigStoreTest, EmptyKeyLeavesAnEmptyEntry)
{
    ASSERT_TRUE(WriteSavedKey(m_configPath, L"token"));
    // Overwrites a real key, so the test shows that an existing entry is emptied and not merely
    // that an empty one can be created.
    ASSERT_TRUE(WriteSavedKey(m_configPath, L""));
    EXPECT_NE(ReadConfig().find("key=\n"), std::string::npos) << ReadConfig();
    EXPECT_EQ(ReadSavedKey(m_configPath), L"");
}

TEST_F(ConfigStoreTest, StoredKeyTextDecodesByTheLenientRules)
{
    // None of these texts came from WriteSavedKey, so the reader must also cope with unprotected
    // entries. YQ stands for the bits 011000 010000; the first eight, 01100001, are the letter a,
    // and the four left over are dropped.
    const struct {
        const char* stored;
        const wchar_t* key;
        const char* why;
    } cases[] = {
        {"-_-_", L"", "not Base64 at all: not signed in"},
        {"YQ", L"a", "plain Base64 without padding is taken as the key itself"},
        {"Y=Q", L"", "a lone = after the first character empties the key"},
        {"dG9rZW4=", L"token", "plain Base64 of an older version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteConfig(std::string("[Config]\nkey=") + c.stored + "\n");
        EXPECT_EQ(ReadSavedKey(m_configPath), c.key);
    }
}

TEST_F(ConfigStoreTest, KeyProtectedForAnotherUserIsRefused)
{
    {
        // A different XDG_DATA_HOME plays the other user. The block must end before the read, so
        // that the variable has its former value again and the key is read with this user's data
        // folder. A key that cannot be recovered reads as empty, the same as no key.
        TempDir otherUser;
        EnvironmentScope otherUsersData("XDG_DATA_HOME", otherUser.path().string());
        ASSERT_TRUE(WriteSavedKey(m_configPath, L"someone-else"));
    }
    EXPECT_EQ(ReadSavedKey(m_configPath), L"");
}

TEST_F(ConfigStoreTest, ConfigPathIsBesideTheProgram)
{
    EXPECT_EQ(GetConfigPath(), GetModuleDir() + L"/config.ini");
}

}  // namespace
