/*
 * Checks reading and writing of INI settings files against Windows rules, byte for byte where a
 * file is written. Most tests are tables: each row writes config.ini in the fixture's temporary
 * folder, makes one call and compares the value returned or the whole file afterwards. The rows
 * share that one file, so each prepares its contents afresh. Later tests cover what surrounds a
 * write: refused input, files left behind, permissions and a missing folder.
 */
#include "Profile.h"
#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>

using namespace platform;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return m_dir / "config.ini"; }
    // The same file as File(), in the wide form the profile functions take.
    std::wstring Path() const { return Utf8ToWide(File().string()); }

    TempDir m_dir;
};

TEST_F(ProfileTest, ReadsValuesAsWindowsDoes)
{
    // The fallback passed below is the word "default", so a row expecting it means "not found",
    // while an empty expectation means the key was found without a value. In the row with a
    // repeated section, [A] has no k and the search ends there, although [a] further down has one.
    const struct {
        std::string file;
        std::wstring section, key, expected;
        const char* why;
    } cases[] = {
        {"[config]\nLOGLEVEL=3\n", L"CONFIG", L"LogLevel", L"3", "section in lower case, key in capitals"},
        {"[Ärger]\nSCHLÜSSEL=wert\n", L"äRGER", L"schlüssel", L"wert", "non-ASCII names fold too"},
        {"[ CONFIG ]\n  out_dir =  /srv/my pictures \t\n", L"CONFIG", L"out_dir", L"/srv/my pictures",
         "spaces around names and values are trimmed"},
        {"[CONFIG]\r\nout_dir=/a\r\nversion=2\r\n", L"CONFIG", L"out_dir", L"/a", "CR LF lines keep no CR"},
        {"[CONFIG]\nversion=2", L"CONFIG", L"version", L"2", "last line without a line end"},
        {"\xEF\xBB\xBF[CONFIG]\nversion=2\n", L"CONFIG", L"version", L"2", "a byte order mark is skipped"},
        {"[Config]\nkey=\"quoted = value\"\n", L"Config", L"key", L"quoted = value", "double quotes stripped"},
        {"[Config]\nkey='single'\n", L"Config", L"key", L"single", "single quotes stripped"},
        {"[Config]\nkey=\"mixed'\n", L"Config", L"key", L"\"mixed'", "unmatched quotes stay"},
        {"[Config]\nkey=\"\n", L"Config", L"key", L"\"", "a lone quote stays"},
        {"[Config]\nurl=http://h/p?a=b\n", L"Config", L"url", L"http://h/p?a=b", "only the first = splits"},
        {"[A]\nk=first\nk=second\n", L"A", L"k", L"first", "the first matching key wins"},
        {"[A]\nk=first\n[a]\nk=second\n", L"A", L"k", L"first", "the first matching section wins"},
        {"[A]\nx=1\n[a]\nk=second\n", L"A", L"k", L"default", "a repeated section is not searched"},
        {"k=outside\n[A]\nx=1\n", L"A", L"k", L"default", "keys before any section belong to none"},
        {"[A]\n;k=commented\n", L"A", L"k", L"default", "comment lines hold no keys"},
        {"[A]\nk=1\n[B]\n", L"B", L"k", L"default", "keys of another section do not count"},
        {"[A]\nk=\n", L"A", L"k", L"", "an empty value is found, not defaulted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteTextFile(File(), c.file);
        // 256 leaves room for every value in the table, so nothing here is cut short.
        EXPECT_EQ(ReadProfileString(c.section, c.key, L"default", 256, Path()), c.expected);
    }
}

TEST_F(ProfileTest, MissingFileGivesTheDefault)
{
    EXPECT_EQ(ReadProfileString(L"CONFIG", L"out_dir", L"fallback", 256, Path()), L"fallback");
    EXPECT_EQ(ReadProfileInt(L"CONFIG", L"LogLevel", 1, Path()), 1);
}

TEST_F(ProfileTest, KeepsAtMostBufferCharsMinusOne)
{
    WriteTextFile(File(), "[A]\nk=abcdef\n");
    // The size counts a closing NUL, as in a C buffer: 6 leaves five characters, so "abcdef"
    // becomes "abcde". The default is cut the same way, "default" with size 4 giving "def", and
    // size 0 gives an empty string instead of wrapping below zero.
    const struct {
        std::wstring key;
        size_t bufferChars;
        std::wstring expected;
    } cases[] = {
        {L"k", 7, L"abcdef"}, {L"k", 6, L"abcde"},     {L"k", 1, L""},
        {L"k", 0, L""},       {L"missing", 4, L"def"}, {L"missing", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.key) << " in " << c.bufferChars);
        EXPECT_EQ(ReadProfileString(L"A", c.key, L"default", c.bufferChars, Path()), c.expected);
    }
}

TEST_F(ProfileTest, ParsesIntegersAsWindowsDoes)
{
    // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1. Text without digits gives 0;
    // the default of 99 is only for a key that is missing.
    const struct {
        std::string line;
        int expected;
        const char* why;
    } cases[] = {
        {"n= 42", 42, "leading space"},
        {"n=\t 42", 42, "leading tab"},
        {"n=-7x", -7, "stops at the first non-digit"},
        {"n=+3", 3, "plus sign"},
        {"n=abc", 0, "no digits"},
        {"n=", 0, "empty value is 0, not the default"},
        {"n=\"12\"", 12, "quotes stripped first"},
        {"n=- 5", 0, "a sign must touch its digits"},
        {"n=4294967297", 1, "digits beyond 32 bits wrap"},
        {"x=1", 99, "missing key gives the default"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The file says [Config] and n, the call asks for config and N, so each row also depends
        // on names matching without regard to case.
        WriteTextFile(File(), "[Config]\n" + c.line + "\n");
        EXPECT_EQ(ReadProfileInt(L"config", L"N", 99, Path()), c.expected);
    }
}

TEST_F(ProfileTest, WritesChangeOnlyWhatTheyMust)
{
    // Holds what a careless rewrite would lose: comments, a blank line between sections, and
    // spaces around one equals sign.
    const std::string settings = "; Pictavo settings\n"
                                 "[CONFIG]\n"
                                 "LogLevel=1\n"
                                 "; where converted images go\n"
                                 "out_dir = /old\n"
                                 "\n"
                                 "; identity\n"
                                 "[MACHINE]\n"
                                 "MachineId=abc\n";
    // In the second row the new key goes right after out_dir, before the blank line and ";
    // identity", so that comment stays with the section it introduces. Only the line that is
    // updated loses its spaces around the equals sign, and names keep the file's spelling, not the
    // caller's. A new section is set off by a blank line.
    const struct {
        std::string before;
        std::wstring section, key, value;
        std::string after;
        const char* why;
    } cases[] = {
        {settings, L"config", L"OUT_DIR", L"/new",
         "; Pictavo settings\n[CONFIG]\nLogLevel=1\n; where converted images go\nout_dir=/new\n\n"
         "; identity\n[MACHINE]\nMachineId=abc\n",
         "updating rewrites only that line, in the file's spelling"},
        {settings, L"CONFIG", L"version", L"1.0.0.2",
         "; Pictavo settings\n[CONFIG]\nLogLevel=1\n; where converted images go\nout_dir = /old\n"
         "version=1.0.0.2\n\n; identity\n[MACHINE]\nMachineId=abc\n",
         "a new key follows the section's last key"},
        {settings, L"Update", L"version", L"2", settings + "\n[Update]\nversion=2\n", "a new section goes at the end"},
        {settings, L"machine", L"machineId", L"",
         "; Pictavo settings\n[CONFIG]\nLogLevel=1\n; where converted images go\n"
         "out_dir = /old\n\n; identity\n[MACHINE]\nMachineId=\n",
         "an empty value writes key="},
        {"", L"Config", L"key", L"", "[Config]\nkey=\n", "a new file gets section and key"},
        {"[A]\r\nx=1\r\n", L"A", L"y", L"2", "[A]\r\nx=1\r\ny=2\r\n", "CR LF files stay CR LF"},
        {"[A]\nx=1", L"B", L"y", L"2", "[A]\nx=1\n\n[B]\ny=2\n", "a last line without line end gets one"},
        {"[A]\n", L"A", L"y", L"a=b \"c\"", "[A]\ny=a=b \"c\"\n", "values are written as given"},
        {"\xEF\xBB\xBF[A]\nx=1\n", L"a", L"X", L"2", "\xEF\xBB\xBF[A]\nx=2\n", "the byte order mark stays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // An empty text stands for no file at all, so that row tests creation, not the rewriting
        // of an empty file.
        if (c.before.empty())
            std::filesystem::remove(File());
        else
            WriteTextFile(File(), c.before);
        ASSERT_TRUE(WriteProfileString(c.section, c.key, c.value, Path()));
        // Comparing the whole text also catches changes to lines the write had no business with.
        EXPECT_EQ(ReadTextFile(File()), c.after);
    }
}

TEST_F(ProfileTest, WrittenValuesReadBack)
{
    // All go to the same key in turn, so from the second on each write must replace the value
    // before it. Reading asks in capitals to cover the name matching again.
    const std::wstring values[] = {L"", L"plain", L"with = sign", L"Ünïcödé 图片", L"C:\\Pictavo\\out"};
    for (const auto& value : values) {
        SCOPED_TRACE(WideToUtf8(value));
        ASSERT_TRUE(WriteProfileString(L"Config", L"item", value, Path()));
        EXPECT_EQ(ReadProfileString(L"CONFIG", L"ITEM", L"default", 1024, Path()), value);
    }
}

TEST_F(ProfileTest, RefusesTextThatWouldBreakTheFile)
{
    const std::string before = "[A]\nx=1\n";
    // Each text would be read back as something else: a line feed starts a new line, and " [y"
    // looks like a section once its leading space is trimmed. The NUL row gives the length 3
    // because the string would otherwise end at the NUL, and its literal is split so that \0 and 2
    // are not read as one octal escape.
    const struct {
        std::wstring section, key, value;
        const char* why;
    } cases[] = {
        {L"A", L"x", L"1\n[Evil]\ny=2", "line feed in a value"},
        {L"A", L"x", L"1\r", "carriage return in a value"},
        {L"A", L"x",
         std::wstring(L"1\0"
                      L"2",
                      3),
         "NUL in a value"},
        {L"A", L"x=y", L"1", "= in a key"},
        {L"A", L" [y", L"1", "key that would read as a section"},
        {L"A", L";y", L"1", "key that would read as a comment"},
        {L"A]x", L"x", L"1", "] in a section"},
        {L"A\nB", L"x", L"1", "line feed in a section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteTextFile(File(), before);
        EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value, Path()));
        // A refusal must leave the file as it was, with no half-done write.
        EXPECT_EQ(ReadTextFile(File()), before);
    }
}

TEST_F(ProfileTest, WriteLeavesOnlyTheFileAndItsLock)
{
    ASSERT_TRUE(WriteProfileString(L"CONFIG", L"out_dir", L"/x", Path()));
    // The first write creates the file and the second rewrites it, so leftovers of either way
    // would show in the listing.
    ASSERT_TRUE(WriteProfileString(L"CONFIG", L"out_dir", L"/y", Path()));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"config.ini", ".config.ini.lock"}));
}

TEST_F(ProfileTest, RewriteKeepsTheFilePermissions)
{
    WriteTextFile(File(), "[CONFIG]\nout_dir=/x\n");
    // Stricter than the mode a new file usually gets, so a rewrite that put a fresh file in place
    // without carrying the mode over would be noticed.
    chmod(File().c_str(), 0600);
    ASSERT_TRUE(WriteProfileString(L"CONFIG", L"out_dir", L"/y", Path()));
    struct stat info {};
    ASSERT_EQ(stat(File().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ProfileTest, WriteFailsInAMissingFolder)
{
    // The parent folder does not exist, and the write must report failure instead of creating it.
    const std::wstring path = Utf8ToWide((m_dir / "no-such-folder/config.ini").string());
    EXPECT_FALSE(WriteProfileString(L"CONFIG", L"out_dir", L"/x", path));
}

}  // namespace
