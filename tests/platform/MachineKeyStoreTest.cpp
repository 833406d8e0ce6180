/*
 * Tests two key stores working as layers, a user's store above a machine-wide one. Reads try the
 * user's value first and fall back on the other store, enumerations merge both, and writes and
 * deletions touch the user's store alone. The fixture fills the machine-wide folder by making it
 * the main store for a moment; after that both roots are set. Snapshots taken before and after
 * show that the lower store did not change. The parts that act as an ordinary user are skipped
 * when the process cannot switch accounts.
 */
#include "CRegSettings.h"
#include "EnvironmentScope.h"
#include "KeyStoreLayout.h"
#include "OrdinaryUser.h"
#include "Registry.h"
#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr wchar_t kProduct[] = L"SOFTWARE\\Pictavo";

// Every failure gives nullopt, be it a missing value or one that needs more than the 512 * 2 =
// 1024 bytes offered.
std::optional<std::wstring> Query(HKEY key, std::wstring_view name)
{
    std::vector<wchar_t> buffer(512, L'\0');
    DWORD bytes = static_cast<DWORD>(buffer.size() * 2);
    if (RegQueryString(key, name, buffer.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer.data());
}

// Opens the key anew on each call, so the roots set at that moment apply. A missing key and a
// missing value both give nullopt.
std::optional<std::wstring> QueryPath(std::wstring_view path, std::wstring_view name)
{
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, path, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    auto value = Query(key, name);
    RegCloseKey(key);
    return value;
}

LSTATUS SetPath(std::wstring_view path, std::wstring_view name, std::wstring_view text)
{
    HKEY key = nullptr;
    // ERROR_SUCCESS is zero, so this branch is taken only on an error.
    if (const LSTATUS status = RegCreateKey(HKEY_LOCAL_MACHINE, path, KEY_ALL_ACCESS, &key))
        return status;
    const LSTATUS status = RegSetString(key, name, text);
    RegCloseKey(key);
    return status;
}

// A key that cannot be opened gives an empty list, just like a key without children.
std::vector<std::wstring> SubKeys(std::wstring_view path)
{
    std::vector<std::wstring> names;
    HKEY key = nullptr;
    if (RegOpenKey(HKEY_LOCAL_MACHINE, path, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    std::wstring name;
    for (DWORD i = 0; RegEnumKey(key, i, name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    RegCloseKey(key);
    return names;
}

// Every file below `root` with its content, to show a store was left alone.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    // Keyed by relative path, so two snapshots are equal only when the same files hold the same
    // bytes. Empty folders, modes and times do not count.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadTextFile(entry.path());
    return files;
}

// The installer, run as root, wrote the machine-wide store; a user's store
// lies above it. Both roots are given, so the test stays inside its sandbox.
class MachineKeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Overrides the user's folder until this function ends. Meanwhile both variables name the
        // same folder, which counts as a single store, so the values land in m_machine with
        // nothing layered above it.
        EnvironmentScope installer("PICTAVO_REGISTRY_DIR", m_machine.string());
        ASSERT_EQ(SetPath(kProduct, L"appname", L"Pictavo"), ERROR_SUCCESS);
        ASSERT_EQ(SetPath(kProduct, L"version_str", L"1.4.0"), ERROR_SUCCESS);
        ASSERT_EQ(SetPath(kProduct, L"channel", L"store_01"), ERROR_SUCCESS);
        ASSERT_EQ(SetPath(kProduct, L"installDir", L"/opt/Pictavo"), ERROR_SUCCESS);
        ASSERT_EQ(SetPath(L"SOFTWARE\\Pictavo\\Formats", L"default", L"png"), ERROR_SUCCESS);
        ASSERT_EQ(SetPath(L"SOFTWARE\\Pictavo\\Shared", L"from", L"machine"), ERROR_SUCCESS);
    }

    // The members depend on each other in this order: the folders need m_dir, and the two scopes
    // need the folders.
    TempDir m_dir;
    fs::path m_machine = m_dir / "machine";
    fs::path m_user = m_dir / "user";
    EnvironmentScope m_userRoot{"PICTAVO_REGISTRY_DIR", m_user.string()};
    EnvironmentScope m_machineRoot{"PICTAVO_MACHINE_REGISTRY_DIR", m_machine.string()};
};

TEST_F(MachineKeyStoreTest, ReadsTakeTheUsersValueFirstThenTheMachineWideOne)
{
    // Written in capitals and read in lower case: names must match across the two stores
    // regardless of case, or the installer's "store_01" would be found instead.
    ASSERT_EQ(SetPath(kProduct, L"CHANNEL", L"user-channel"), ERROR_SUCCESS);
    const struct {
        const wchar_t* path;
        const wchar_t* name;
        std::optional<std::wstring> expected;
    } cases[] = {
        {kProduct, L"channel", L"user-channel"},
        {kProduct, L"AppName", L"Pictavo"},
        {kProduct, L"installDir", L"/opt/Pictavo"},
        {L"software\\pictavo\\formats", L"default", L"png"},  // a key only the machine-wide store has
        {kProduct, L"missing", std::nullopt},
        {L"SOFTWARE\\Elsewhere", L"appname", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path) + " " + WideToUtf8(c.name));
        EXPECT_EQ(QueryPath(c.path, c.name), c.expected);
    }
    // The nullopt above could also mean a missing value, so the status of opening the key is
    // checked by itself.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Elsewhere", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(MachineKeyStoreTest, WritesLandInTheUsersStoreOnly)
{
    const auto machineBefore = Snapshot(m_machine);
    HKEY formats = nullptr;
    // This key exists in the machine-wide store only, yet it opens for writing; the write then has
    // to create it in the user's store.
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo\\Formats", KEY_ALL_ACCESS, &formats), ERROR_SUCCESS);
    EXPECT_EQ(RegSetString(formats, L"default", L"webp"), ERROR_SUCCESS);
    RegCloseKey(formats);
    EXPECT_EQ(SetPath(kProduct, L"version_str", L"2.0.1"), ERROR_SUCCESS);

    EXPECT_EQ(Snapshot(m_machine), machineBefore);
    EXPECT_EQ(QueryPath(L"SOFTWARE\\Pictavo\\Formats", L"default"), L"webp");
    EXPECT_EQ(QueryPath(kProduct, L"version_str"), L"2.0.1");
    EXPECT_EQ(QueryPath(kProduct, L"appname"), L"Pictavo");

    // the user's store got the key along its whole path, with the spelling it has
    EnvironmentScope alone("PICTAVO_MACHINE_REGISTRY_DIR", m_user.string());
    // Both variables now name the user's folder, so that store stands alone and nothing from the
    // machine-wide one shows through.
    EXPECT_EQ(SubKeys(L"SOFTWARE"), std::vector<std::wstring>{L"Pictavo"});
    EXPECT_EQ(SubKeys(kProduct), std::vector<std::wstring>{L"Formats"});
    // The user never wrote this value, and writing its neighbour must not have copied it up from
    // the machine-wide store.
    EXPECT_EQ(QueryPath(kProduct, L"appname"), std::nullopt);
}

TEST_F(MachineKeyStoreTest, EnumerationsAreTheUnionOfBothStores)
{
    ASSERT_EQ(SetPath(L"SOFTWARE\\Pictavo\\shared", L"from", L"user"), ERROR_SUCCESS);
    ASSERT_EQ(SetPath(L"SOFTWARE\\Pictavo\\Recent", L"last", L"/home/u/a.png"), ERROR_SUCCESS);
    // Shared is in both stores but is listed once, in the user's spelling. Formats comes from the
    // machine-wide store only and Recent from the user's only.
    EXPECT_EQ(SubKeys(kProduct), (std::vector<std::wstring>{L"Formats", L"Recent", L"shared"}));
    EXPECT_EQ(SubKeys(L"SOFTWARE"), std::vector<std::wstring>{L"Pictavo"});
    EXPECT_EQ(QueryPath(L"SOFTWARE\\Pictavo\\Shared", L"from"), L"user");
}

TEST_F(MachineKeyStoreTest, DeletionsTakeOnlyTheUsersKeys)
{
    ASSERT_EQ(SetPath(L"SOFTWARE\\Pictavo\\Shared", L"from", L"user"), ERROR_SUCCESS);
    const auto machineBefore = Snapshot(m_machine);

    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo\\Shared"), ERROR_SUCCESS);
    // With the user's key gone, the machine-wide key of the same name shows through again.
    EXPECT_EQ(QueryPath(L"SOFTWARE\\Pictavo\\Shared", L"from"), L"machine");
    // The user's store has no such key to delete. The answer is a denial and not "not found",
    // because the key can still be opened and read.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo\\Formats"), ERROR_ACCESS_DENIED);
    // a whole tree ends instead of retrying the machine-wide keys for ever
    CRegSettings reg;
    EXPECT_EQ(reg.DeleteTree(HKEY_LOCAL_MACHINE, kProduct), ERROR_ACCESS_DENIED);

    EXPECT_EQ(Snapshot(m_machine), machineBefore);
    EXPECT_EQ(QueryPath(L"SOFTWARE\\Pictavo\\Formats", L"default"), L"png");
}

TEST(MachineKeyStoreRootTest, FollowsTheEnvironmentAndWhoRuns)
{
    // An expected nullopt means that there is no second store. Setting only the user's folder
    // switches the machine-wide one off, and "/srv/keys/" and "/srv/keys" count as one folder, so
    // a store is not layered over itself.
    const struct {
        const char* situation;
        std::optional<std::string> machine, user;
        std::optional<fs::path> expected;
    } cases[] = {
        {"both given", "/srv/machine", "/srv/user", fs::path("/srv/machine")},
        {"only the machine-wide one given", "/srv/machine", std::nullopt, fs::path("/srv/machine")},
        {"a configured store stays alone", std::nullopt, "/srv/user", std::nullopt},
        {"the same folder twice", "/srv/keys/", "/srv/keys", std::nullopt},
    };
    // Both scopes live outside the loop, and each case sets or unsets both variables, so nothing
    // carries over from the case before.
    EnvironmentScope machine("PICTAVO_MACHINE_REGISTRY_DIR", "");
    EnvironmentScope user("PICTAVO_REGISTRY_DIR", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        c.machine ? machine.Set(*c.machine) : machine.Unset();
        c.user ? user.Set(*c.user) : user.Unset();
        EXPECT_EQ(MachineKeyStoreRoot(), c.expected);
    }

    // From here on neither variable is set and the account alone decides.
    machine.Unset();
    user.Unset();
    if (!CanRunAsOrdinaryUser())
        GTEST_SKIP() << "the cases by account need root";
    EXPECT_EQ(MachineKeyStoreRoot(), std::nullopt) << "root's own store is the machine-wide one";
    TempDir dir;
    PrepareOrdinaryUserHome(dir / "home");
    // The function reports through its string: an empty one means success, any other text says
    // what was found instead.
    EXPECT_EQ(RunAsOrdinaryUser(dir / "home",
                                [] {
                                    // If this variable were set, the machine-wide store would be
                                    // off, as in the case of the configured store above.
                                    unsetenv("PICTAVO_REGISTRY_DIR");
                                    const auto root = MachineKeyStoreRoot();
                                    return root == fs::path("/var/lib/pictavo-registry")
                                               ? std::string()
                                               : "machine-wide root: " + (root ? root->string() : "none");
                                }),
              "");
}

// As it happens on a machine: root's store is root's alone to write, and an
// ordinary user reads the installer's records and keeps its changes at home.
TEST_F(MachineKeyStoreTest, AnOrdinaryUserReadsTheInstallationAndWritesAtHome)
{
    if (!CanRunAsOrdinaryUser())
        GTEST_SKIP() << "needs root to act as another account";
    const fs::path home = m_dir / "home";
    PrepareOrdinaryUserHome(home);
    OpenPathToOtherUsers(m_machine);
    // Others may read the files and enter the folders, but writing is left to the owner, so a
    // write that went to this store would fail for the ordinary user.
    for (const auto& entry : fs::recursive_directory_iterator(m_machine))
        chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    const auto machineBefore = Snapshot(m_machine);
    const std::string machine = m_machine.string();

    EXPECT_EQ(RunAsOrdinaryUser(home,
                                [&] {
                                    setenv("PICTAVO_MACHINE_REGISTRY_DIR", machine.c_str(), 1);
                                    if (QueryPath(kProduct, L"appname") != L"Pictavo")
                                        return std::string("the installer's appname is not seen");
                                    if (SetPath(kProduct, L"channel", L"mine") != ERROR_SUCCESS)
                                        return std::string("the user's write failed");
                                    if (QueryPath(kProduct, L"channel") != L"mine")
                                        return std::string("the user's value does not win");
                                    // Checked after the write, because the user's new product key
                                    // must add to the machine-wide one and not hide the values it
                                    // lacks.
                                    return std::string(QueryPath(kProduct, L"installDir") == L"/opt/Pictavo"
                                                           ? ""
                                                           : "installDir lost after the write");
                                }),
              "");
    EXPECT_EQ(Snapshot(m_machine), machineBefore);
    // Looks into the raw file, since a read through the store would not tell which of the two
    // layers holds the value.
    EXPECT_NE(ReadTextFile(home / "registry/software/pictavo/.values").find("mine"), std::string::npos);
}

}  // namespace
