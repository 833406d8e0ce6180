/*
 * Tests a registry-like store that keeps keys as folders and their values in a .values file,
 * reached through the Reg functions and through CRegSettings. The fixture places the root inside a
 * temporary folder, so a test can call the functions and also inspect or damage the files behind
 * them. Folder names are in lower case, while listings give the spelling recorded when a key was
 * created. Handles obtained through the fixture's helpers are collected and closed after each
 * test.
 */
#include "CRegSettings.h"
#include "EnvironmentScope.h"
#include "KeyStoreLayout.h"
#include "Registry.h"
#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr DWORD kAccess = KEY_ALL_ACCESS | KEY_WOW64_32KEY;

// Takes in direct entries only. The set puts them in order, since a directory iterator promises
// none.
std::set<std::string> FolderEntries(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class KeyStoreTest : public ::testing::Test {
protected:
    fs::path Root() const { return m_dir / "registry"; }

    // Creates missing parents along the path as well. A failure is recorded with EXPECT, because
    // ASSERT cannot be used in a function that returns a value, so the test goes on with whatever
    // key it got.
    HKEY Create(std::wstring_view path)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, path, kAccess, &key), ERROR_SUCCESS) << WideToUtf8(path);
        m_open.push_back(key);
        return key;
    }

    // Returns the status unchecked, so that tests can expect a failure. The key is cleared first
    // and stored in any case; TearDown passes over null entries.
    LSTATUS Open(std::wstring_view path, HKEY& key)
    {
        key = nullptr;
        const LSTATUS status = RegOpenKey(HKEY_LOCAL_MACHINE, path, kAccess, &key);
        m_open.push_back(key);
        return status;
    }

    // Sizes count two bytes per character, as on Windows, whatever the size of wchar_t: 4096
    // elements make a budget of 8192 bytes. The result ends at the first zero, so a value with a
    // zero inside would come back cut.
    std::wstring Read(HKEY key, std::wstring_view name)
    {
        std::vector<wchar_t> buffer(4096, L'\0');
        DWORD bytes = static_cast<DWORD>(buffer.size() * 2);
        EXPECT_EQ(RegQueryString(key, name, buffer.data(), &bytes), ERROR_SUCCESS) << WideToUtf8(name);
        return buffer.data();
    }

    // Any status other than success ends the list, so an error looks the same as the last key.
    std::vector<std::wstring> SubKeys(HKEY key)
    {
        std::vector<std::wstring> names;
        std::wstring name;
        for (DWORD i = 0; RegEnumKey(key, i, name) == ERROR_SUCCESS; ++i)
            names.push_back(name);
        return names;
    }

    void TearDown() override
    {
        // Runs while m_root and m_dir still exist, as they go only with the fixture object.
        for (HKEY key : m_open) {
            if (key)
                RegCloseKey(key);
        }
    }

    // Must stay ahead of m_root, whose initialiser calls Root() and so reads this member.
    TempDir m_dir;
    EnvironmentScope m_root{"PICTAVO_REGISTRY_DIR", Root().string()};
    std::vector<HKEY> m_open;
};

TEST_F(KeyStoreTest, ValueReadsOnlyWhenItFitsTheByteBudget)
{
    HKEY key = Create(L"SOFTWARE\\Pictavo");
    // A value needs 2 * (units + 1) bytes, counted in UTF-16 units plus the terminating zero. With
    // 63 characters that is 2 * 64 = 128, which fits a budget of 128, while 64 need 130. U+1F600
    // takes two units, so 61 letters and the emoji make 63 units and fit, and 62 letters make 64
    // and do not.
    const struct {
        std::wstring value;
        DWORD budget;
        bool fits;
        const char* why;
    } cases[] = {
        {std::wstring(63, L'a'), 128, true, "63 characters take 128 bytes"},
        {std::wstring(64, L'a'), 128, false, "64 characters need 130 bytes"},
        {std::wstring(127, L'f'), 256, true, "the machine id budget takes 127"},
        {std::wstring(128, L'f'), 256, false, "and not 128"},
        {L"", 2, true, "an empty value needs its terminating zero"},
        {L"", 0, false, "which a zero budget cannot take"},
        {std::wstring(61, L'a') + L"\U0001F600", 128, true, "61 + 2 UTF-16 units fit"},
        {std::wstring(62, L'a') + L"\U0001F600", 128, false, "characters outside the BMP count twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(RegSetString(key, L"version_str", c.value), ERROR_SUCCESS);
        // One guard element past the budget catches any write beyond it.
        std::vector<wchar_t> buffer(c.budget / 2 + 1, L'#');
        // Goes in as the budget and comes back as the size needed, so it has to be set again for
        // each case.
        DWORD bytes = c.budget;
        const LSTATUS status = RegQueryString(key, L"version_str", buffer.data(), &bytes);
        // One wchar_t holds a whole code point here, so a character above 0xFFFF is a single
        // element of the string but adds a second unit to the reported size.
        size_t units = c.value.size() + std::count_if(c.value.begin(), c.value.end(), [](wchar_t ch) {
                           return static_cast<std::uint32_t>(ch) > 0xFFFF;
                       });
        EXPECT_EQ(bytes, 2 * (units + 1)) << "the needed size is reported either way";
        EXPECT_EQ(buffer.back(), L'#');
        if (c.fits) {
            EXPECT_EQ(status, ERROR_SUCCESS);
            EXPECT_EQ(std::wstring(buffer.data()), c.value);
        } else {
            EXPECT_EQ(status, ERROR_MORE_DATA);
            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](wchar_t ch) { return ch == L'#'; }))
                << "the caller's buffer stays as it was";
        }
    }
}

TEST_F(KeyStoreTest, OverlongValueReadsAsEmptyThroughCRegSettings)
{
    CRegSettings settings;
    // The last argument asks for a missing key to be created; without it this Open would fail, as
    // the store is still empty.
    ASSERT_TRUE(settings.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", false, true));
    ASSERT_TRUE(settings.WriteString(L"version_str", std::wstring(64, L'9')));
    ASSERT_TRUE(settings.WriteString(L"channel", L"guanwan"));

    wchar_t version[64] = {};
    // The 64 characters need 2 * 65 = 130 bytes against a budget of 128, and not even a shortened
    // version may appear.
    settings.ReadString(L"version_str", version, 128);
    EXPECT_EQ(std::wstring(version), L"");
    wchar_t channel[64] = {};
    // Uses the same budget, to show that the overlong value does not disturb its neighbour.
    settings.ReadString(L"channel", channel, 128);
    EXPECT_EQ(std::wstring(channel), L"guanwan");
}

TEST_F(KeyStoreTest, KeyAndValueNamesIgnoreCase)
{
    HKEY written = Create(L"SOFTWARE\\Pictavo");
    ASSERT_EQ(RegSetString(written, L"AppName", L"Pictavo Pro"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(written, L"APPNAME", L"Pictavo Max"), ERROR_SUCCESS) << "replaces, adds no second value";
    HKEY cyrillic = Create(L"ПРОГРАММЫ\\Ключ");
    ASSERT_EQ(RegSetString(cyrillic, L"Имя", L"значение"), ERROR_SUCCESS);

    // The Cyrillic names require case folding beyond ASCII, and the trailing backslash must lead
    // to the same key as the path without it.
    const struct {
        std::wstring path, value, expected;
    } cases[] = {
        {L"software\\pictavo", L"appname", L"Pictavo Max"},
        {L"SOFTWARE\\PICTAVO", L"APPNAME", L"Pictavo Max"},
        {L"Software\\Pictavo\\", L"appName", L"Pictavo Max"},
        {L"программы\\КЛЮЧ", L"ИМЯ", L"значение"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        HKEY key = nullptr;
        ASSERT_EQ(Open(c.path, key), ERROR_SUCCESS);
        EXPECT_EQ(Read(key, c.value), c.expected);
    }
    EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE), (std::vector<std::wstring>{L"SOFTWARE", L"ПРОГРАММЫ"}))
        << "listed as first spelled";
}

TEST_F(KeyStoreTest, ValuesSurviveAnyText)
{
    HKEY key = Create(L"SOFTWARE\\Pictavo");
    // These texts hold what could break a file of "sz name=value" lines: line ends, equals signs,
    // backslashes, a forged record and a zero. The length 10 keeps the part after that zero.
    const std::wstring texts[] = {
        L"",
        L"two\nlines\r\n",
        L"a=b=c",
        L"back\\slash\\n not a line end",
        L"sz forged=record\nkey forged",
        std::wstring(L"nul\0inside", 10),
        L"图片转换 Ünïcödé \U0001F600",
    };
    // The value names contain an equals sign and a line end too, and the reads below ask for a
    // capital V, so escaping and case folding have to work together.
    for (size_t i = 0; i < std::size(texts); ++i)
        ASSERT_EQ(RegSetString(key, L"v=" + std::to_wstring(i) + L"\n", texts[i]), ERROR_SUCCESS);
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        std::vector<wchar_t> buffer(256, L'#');
        DWORD bytes = 512;
        ASSERT_EQ(RegQueryString(key, L"V=" + std::to_wstring(i) + L"\n", buffer.data(), &bytes), ERROR_SUCCESS);
        // Built with an explicit length, because reading up to the first zero would lose "inside"
        // from the text with a zero in it.
        EXPECT_EQ(std::wstring(buffer.data(), texts[i].size()), texts[i]);
        EXPECT_EQ(buffer[texts[i].size()], L'\0');
    }
}

TEST_F(KeyStoreTest, HostileNamesStayInsideTheRoot)
{
    HKEY software = Create(L"SOFTWARE");
    ASSERT_EQ(RegSetString(software, L"own", L"value of SOFTWARE"), ERROR_SUCCESS);
    // Mixes path steps, separators, percent escapes, names of the store's own files and control
    // characters with names of the full 255 characters. The two that begin with 254 ideographs
    // take 254 * 3 + 1 = 763 bytes in UTF-8, more than the 255 that common Linux file systems
    // allow for a file name, and differ only in the last letter, so simply cutting them would
    // merge two keys.
    const std::wstring names[] = {
        L"..",
        L".",
        L"...",
        L"../../escape",
        L"/etc/passwd",
        L"a/b",
        L"%2E%2E",
        L"%",
        L".values",
        L".values.lock",
        L".values.tmp",
        L".deleted",
        L"~",
        L"x~0123456789abcdef",
        L"tab\there",
        L"new\nline",
        std::wstring(L"nul\0inside", 10),
        L"\x7F",
        std::wstring(254, L'图') + L"a",
        std::wstring(254, L'图') + L"b",
        std::wstring(255, L'/'),
    };
    for (size_t i = 0; i < std::size(names); ++i) {
        HKEY key = Create(L"SOFTWARE\\" + names[i]);
        // Each key holds its own index. If two names led to one folder, the later write would win
        // and the earlier name would read a wrong number below.
        ASSERT_EQ(RegSetString(key, L"index", std::to_wstring(i)), ERROR_SUCCESS);
    }
    // The first ".." is a key the loop has already made, so SOFTWARE gets no further child and its
    // listing still has to equal names.
    Create(L"SOFTWARE\\..\\..\\deeper");

    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(WideToUtf8(names[i]));
        HKEY key = nullptr;
        ASSERT_EQ(Open(L"SOFTWARE\\" + names[i], key), ERROR_SUCCESS);
        EXPECT_EQ(Read(key, L"index"), std::to_wstring(i)) << "every name is a key of its own";
    }
    HKEY deeper = nullptr;
    EXPECT_EQ(Open(L"SOFTWARE\\..\\..\\deeper", deeper), ERROR_SUCCESS) << "\"..\" is a name, not a step up";
    EXPECT_EQ(Read(software, L"own"), L"value of SOFTWARE");

    // Both sides are sorted because only the set of names matters here, not the order of
    // enumeration.
    std::vector<std::wstring> listed = SubKeys(software);
    std::vector<std::wstring> expected(std::begin(names), std::end(names));
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(SubKeys(HKEY_LOCAL_MACHINE), std::vector<std::wstring>{L"SOFTWARE"});
    EXPECT_EQ(FolderEntries(m_dir.path()), std::set<std::string>{"registry"}) << "nothing outside the root";
}

TEST_F(KeyStoreTest, NamesLongerThan255CharactersAreRefused)
{
    HKEY key = nullptr;
    // One character more than the longest names the test above accepts. Called directly, since
    // Create expects success.
    EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\" + std::wstring(256, L'k'), kAccess, &key),
              ERROR_INVALID_PARAMETER);
}

TEST_F(KeyStoreTest, HandlesAreCheckedNotTrusted)
{
    HKEY key = Create(L"SOFTWARE\\Pictavo");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // Forgets the handle closed above, so that TearDown does not close it a second time.
    m_open.clear();
    wchar_t buffer[8] = {};
    // With a four-byte wchar_t this is 8 * 4 / 2 = 16, the budget for eight characters at two
    // bytes each.
    DWORD bytes = sizeof buffer / 2;
    const HKEY madeUp = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});
    // A closed handle, a number that never was one and null must all give the same error, so a
    // handle has to be looked up before anything behind it is used.
    for (HKEY bad : {key, madeUp, HKEY(nullptr)}) {
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(bad));
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryString(bad, L"x", buffer, &bytes), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegSetString(bad, L"x", L"y"), ERROR_INVALID_HANDLE);
    }
    // A predefined key was not opened by anyone, yet closing it counts as success.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(KeyStoreTest, MissingThingsReadAsNotFound)
{
    HKEY key = nullptr;
    EXPECT_EQ(Open(L"SOFTWARE\\Pictavo", key), ERROR_FILE_NOT_FOUND);
    key = Create(L"SOFTWARE\\Pictavo");
    wchar_t buffer[8] = {};
    DWORD bytes = sizeof buffer / 2;
    EXPECT_EQ(RegQueryString(key, L"appname", buffer, &bytes), ERROR_FILE_NOT_FOUND);
    std::wstring name;
    // A key that exists but has no children ends the enumeration at index 0, with a status of its
    // own and not the one for missing things.
    EXPECT_EQ(RegEnumKey(key, 0, name), ERROR_NO_MORE_ITEMS);
}

TEST_F(KeyStoreTest, CRegSettingsWithoutAKeyDoesNothing)
{
    CRegSettings settings;
    EXPECT_FALSE(settings.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", false, false));
    EXPECT_EQ(settings.Handle(), nullptr);
    // Filled in advance, so that a buffer left alone can be told from one that was emptied.
    wchar_t buffer[4] = {L'a', L'b', L'c', L'\0'};
    settings.ReadString(L"appname", buffer, sizeof buffer / 2);
    EXPECT_EQ(std::wstring(buffer), L"abc");
    EXPECT_FALSE(settings.WriteString(L"appname", L"Pictavo"));
    HKEY key = nullptr;
    EXPECT_EQ(Open(L"SOFTWARE\\Pictavo", key), ERROR_FILE_NOT_FOUND) << "nothing was created";
}

TEST_F(KeyStoreTest, CRegSettingsCreatesOnRequestAndClosesWhenDestroyed)
{
    HKEY handle = nullptr;
    {
        CRegSettings settings;
        ASSERT_TRUE(settings.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", true, true));
        // Copied out because the number is still needed after settings is gone.
        handle = settings.Handle();
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(settings.WriteString(L"MachineId", L"0a1b2c"));
        wchar_t machineId[128] = {};
        settings.ReadString(L"machineid", machineId, 256);
        EXPECT_EQ(std::wstring(machineId), L"0a1b2c");
    }
    EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE) << "the destructor closed the key";
}

// Builds the tree for the deletion tests: Pictavo with a value and the children A and B, X and Y
// below A, and a sibling Other that has to survive. The handles from Create stay open until
// TearDown, so deletion must work while handles to the keys exist.
class DeleteTreeTest : public KeyStoreTest {
protected:
    void SetUp() override
    {
        for (const wchar_t* path : {L"SOFTWARE\\Pictavo\\A\\X", L"SOFTWARE\\Pictavo\\A\\Y", L"SOFTWARE\\Pictavo\\B"})
            ASSERT_EQ(RegSetString(Create(path), L"v", path), ERROR_SUCCESS);
        ASSERT_EQ(RegSetString(Create(L"SOFTWARE\\Pictavo"), L"appname", L"Pictavo"), ERROR_SUCCESS);
        ASSERT_EQ(RegSetString(Create(L"SOFTWARE\\Other"), L"kept", L"yes"), ERROR_SUCCESS);
    }
};

TEST_F(DeleteTreeTest, ReturnsInvalidHandleAndNotFound)
{
    // Open is not called on this object: DeleteTree starts from the key passed to it.
    CRegSettings settings;
    EXPECT_EQ(settings.DeleteTree(nullptr, L"SOFTWARE\\Pictavo"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(settings.DeleteTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Missing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(DeleteTreeTest, RemovesTheWholeTreeAndNothingElse)
{
    CRegSettings software;
    ASSERT_TRUE(software.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE", false, false));
    CRegSettings remover;
    // Starts from an open key and spells the name in lower case, so the relative path and the case
    // folding are covered as well.
    EXPECT_EQ(remover.DeleteTree(software.Handle(), L"pictavo"), ERROR_SUCCESS);

    HKEY key = nullptr;
    EXPECT_EQ(Open(L"SOFTWARE\\Pictavo", key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SubKeys(software.Handle()), std::vector<std::wstring>{L"Other"});
    ASSERT_EQ(Open(L"SOFTWARE\\Other", key), ERROR_SUCCESS);
    EXPECT_EQ(Read(key, L"kept"), L"yes");
    EXPECT_EQ(FolderEntries(Root() / "software"), (std::set<std::string>{"other", ".values", ".values.lock"}))
        << "no folder of the deleted keys is left";
}

TEST_F(DeleteTreeTest, StopsAtTheFirstChildThatFails)
{
    // A folder where the key's lock file belongs makes that key undeletable.
    const fs::path lockOfB = Root() / "software/pictavo/b/.values.lock";
    fs::remove(lockOfB);
    fs::create_directory(lockOfB);
    CRegSettings remover;
    // A key with children cannot be deleted, so the order is X and Y, then A, then B, where the
    // work stops. Pictavo would have come last and therefore keeps its value.
    EXPECT_EQ(remover.DeleteTree(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo"), ERROR_REGISTRY_IO_FAILED);

    HKEY key = nullptr;
    EXPECT_EQ(Open(L"SOFTWARE\\Pictavo\\A", key), ERROR_FILE_NOT_FOUND) << "A came first and is gone";
    EXPECT_EQ(Open(L"SOFTWARE\\Pictavo\\B", key), ERROR_SUCCESS);
    ASSERT_EQ(Open(L"SOFTWARE\\Pictavo", key), ERROR_SUCCESS);
    EXPECT_EQ(Read(key, L"appname"), L"Pictavo");
}

TEST_F(DeleteTreeTest, SingleDeletionRefusesKeysWithSubKeys)
{
    // Only a key without children can be removed this way, which is why a whole tree has to go
    // from the leaves upwards.
    EXPECT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo"), ERROR_ACCESS_DENIED);
    HKEY key = nullptr;
    EXPECT_EQ(Open(L"SOFTWARE\\Pictavo\\A\\X", key), ERROR_SUCCESS);
}

TEST_F(DeleteTreeTest, HandleOfADeletedKeyNoLongerWrites)
{
    HKEY key = nullptr;
    ASSERT_EQ(Open(L"SOFTWARE\\Pictavo\\B", key), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo\\B"), ERROR_SUCCESS);
    // The handle is still open but belongs to a key that is gone. A write that made the folder
    // again would undo the deletion.
    EXPECT_EQ(RegSetString(key, L"v", L"again"), ERROR_KEY_DELETED);
    std::wstring name;
    EXPECT_EQ(RegEnumKey(key, 0, name), ERROR_KEY_DELETED);
    HKEY reopened = nullptr;
    EXPECT_EQ(Open(L"SOFTWARE\\Pictavo\\B", reopened), ERROR_FILE_NOT_FOUND) << "not brought back";
}

TEST_F(DeleteTreeTest, LeftoversOfAnInterruptedDeletionAreInvisibleAndCleaned)
{
    fs::create_directories(Root() / "software/.deleted/half-removed");
    HKEY software = nullptr;
    ASSERT_EQ(Open(L"SOFTWARE", software), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(software), (std::vector<std::wstring>{L"Other", L"Pictavo"}));
    // Removing any key directly below SOFTWARE must also clear the remains planted there.
    ASSERT_EQ(RegDeleteKey(software, L"Other"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(Root() / "software/.deleted"));
}

TEST_F(KeyStoreTest, KeyWithoutARecordedSpellingIsListedByItsFolderName)
{
    // What a writer killed between creating a key's folder and recording its
    // name leaves behind.
    Create(L"SOFTWARE");
    // "%2F" is the escaped form of "/", so the name "half/made" can be worked out from the folder
    // alone.
    fs::create_directory(Root() / "software/half%2Fmade");
    HKEY software = nullptr;
    ASSERT_EQ(Open(L"SOFTWARE", software), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(software), std::vector<std::wstring>{L"half/made"});
    CRegSettings remover;
    // The listed name has to work as a path too: its slash is escaped again to find the folder.
    EXPECT_EQ(remover.DeleteTree(software, L"half/made"), ERROR_SUCCESS);
    EXPECT_TRUE(SubKeys(software).empty());
}

TEST_F(KeyStoreTest, UnreadableValueFileIsNeitherReadNorOverwritten)
{
    HKEY key = Create(L"SOFTWARE\\Pictavo");
    const fs::path values = Root() / "software/pictavo/.values";
    const std::string damaged = "pictavo-key-store 1\nsz appname=Pict";  // no final line end
    // Replaced behind an open handle, so both calls below have to take the content from disk and
    // not from memory.
    WriteTextFile(values, damaged);
    wchar_t buffer[64] = {};
    DWORD bytes = 128;
    EXPECT_EQ(RegQueryString(key, L"appname", buffer, &bytes), ERROR_REGISTRY_CORRUPT);
    // Setting another value must fail as well, because writing over a file that cannot be read
    // would lose what it still holds.
    EXPECT_EQ(RegSetString(key, L"channel", L"x"), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(ReadTextFile(values), damaged);
}

TEST(KeyStoreRootTest, FollowsTheEnvironment)
{
    EnvironmentScope root("PICTAVO_REGISTRY_DIR", "/srv/keys");
    EXPECT_EQ(KeyStoreRoot(), fs::path("/srv/keys"));
    root.Unset();
    EnvironmentScope state("XDG_STATE_HOME", "/home/u/.state");
    // With no folder given, the account decides: root gets a fixed system folder and others one
    // below XDG_STATE_HOME, so the expected path depends on who runs the test.
    const fs::path expected = geteuid() == 0 ? "/var/lib/pictavo-registry" : "/home/u/.state/pictavo-registry";
    EXPECT_EQ(KeyStoreRoot(), expected);
}

}  // namespace
