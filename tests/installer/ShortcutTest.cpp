/*
 * Checks the desktop entries that CreateShortcut writes and DeleteShortcut removes, with folders
 * under a temporary directory standing in for the user's desktop and applications menu. Entries
 * are judged both by a small reader kept here and by real consumers, desktop-file-validate and
 * gio, which the machine must have. Reading an Exec line back takes two steps in a fixed order:
 * ReadDesktopEntry undoes the string escapes, then SplitExec undoes the quoting of what is left.
 * The fixture passes its own folders to nearly every call, so that the real desktop stays out of
 * play.
 */
#include "Shortcut.h"

#include "CommandLine.h"
#include "Process.h"

#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;
using platform::Utf8ToWide;
using platform::WideToUtf8;

using DesktopGroup = std::map<std::string, std::string>;

// Reads the "Desktop Entry" group as the Desktop Entry Specification tells
// readers to, undoing the string escapes (entries written here put no blanks
// around "=").
DesktopGroup ReadDesktopEntry(const fs::path& file)
{
    // A wrong first line is reported but does not stop the reading, so the caller's checks still
    // show what else differs. Later groups are not told apart; their keys would land in the same
    // map, and a repeated key keeps its last value.
    std::istringstream lines(ReadTextFile(file));
    DesktopGroup group;
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    while (std::getline(lines, line)) {
        // The first "=" ends the key, so a value may hold more of them: "Exec=/a --x=1" gives the
        // key "Exec" and the value "/a --x=1". Blank lines have none and are skipped.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string raw = line.substr(equals + 1), value;
        for (size_t i = 0; i < raw.size(); ++i) {
            // A backslash at the very end has nothing to escape and is kept as it is.
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            const char c = raw[++i];
            // Beyond the four letters the character stands for itself, which turns two backslashes
            // into one.
            value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        }
        group[line.substr(0, equals)] = value;
    }
    return group;
}

// The Exec rules after the string layer: blanks separate arguments, double
// quotes group, inside them a backslash takes the next character literally,
// and "%%" is a literal "%".
std::vector<std::string> SplitExec(const std::string& exec)
{
    std::vector<std::string> arguments;
    std::string current;
    // inArgument tells an empty quoted argument from no argument at all: "" sets it without adding
    // a character, so an empty string is still pushed, while a run of blanks pushes nothing.
    bool inQuotes = false, inArgument = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // This has to come before the test for a quote, or an escaped quote would end the quoted
        // part. Outside quotes a backslash is an ordinary character.
        if (inQuotes && c == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == '"') {
            inQuotes = !inQuotes;
            inArgument = true;
        } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
            // Tested without regard to quotes, so "50%%" gives "50%" either way. A single "%"
            // falls through to the last branch and is kept.
            current += '%';
            ++i;
        } else if (c == ' ' && !inQuotes) {
            if (inArgument)
                arguments.push_back(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    // No blank follows the last argument, so it is stored here. A quote left open is not reported.
    if (inArgument)
        arguments.push_back(current);
    return arguments;
}

// desktop-file-validate's verdict: its exit code and everything it printed,
// which must be nothing for an entry without errors, warnings or hints.
std::string Validate(const fs::path& entry, const fs::path& output)
{
    // The two paths reach the shell as $0 and $1 and not as part of the script, so a blank, "$" or
    // backquote in them is not interpreted. Both output streams go to the file, which each call
    // overwrites.
    const std::wstring line = L"/bin/sh -c " + platform::QuoteArgument(L"desktop-file-validate \"$0\" >\"$1\" 2>&1") +
                              L" " + platform::QuoteArgument(Utf8ToWide(entry.string())) + L" " +
                              platform::QuoteArgument(Utf8ToWide(output.string()));
    int exitCode = -1;
    EXPECT_TRUE(platform::RunProcessAndWait(line, exitCode).started());
    return "exit " + std::to_string(exitCode) + ": " + ReadTextFile(output);
}

// Each test gets a fresh desktop and applications folder, both empty at the start. Tests that need
// one of them missing remove it themselves.
class ShortcutTest : public ::testing::Test {
protected:
    ShortcutTest()
    {
        fs::create_directories(m_temp / "Desktop");
        fs::create_directories(m_temp / "share/applications");
    }

    // Only puts paths together; the install folder need not exist, and most tests never create it.
    // Arguments, icon and description keep their defaults, which the first test relies on when it
    // expects no Icon and no Comment key.
    ShortcutInfo Info(const std::string& installFolder) const
    {
        ShortcutInfo info;
        info.name = L"Pictavo";
        info.target = Utf8ToWide(installFolder + "/Pictavo.exe");
        info.uninstallerTarget = Utf8ToWide(installFolder + "/Uninst.exe");
        info.workingFolder = Utf8ToWide(installFolder);
        return info;
    }

    fs::path Desktop() const { return m_temp / "Desktop"; }
    fs::path MenuFolder(const std::string& name = "Pictavo") const { return m_temp / "share/applications" / name; }

    TempDir m_temp;
    // Built from m_temp, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    const ShortcutFolders m_folders{Utf8ToWide((m_temp / "Desktop").string()),
                                    Utf8ToWide((m_temp / "share/applications").string())};
};

TEST_F(ShortcutTest, EntriesAreValidAndStartTheExactTarget)
{
    // Each folder holds something that one of the layers treats specially. A backslash in a quoted
    // Exec argument shows the depth: four in the file become two in ReadDesktopEntry and one in
    // SplitExec.
    const std::string awkwardFolders[] = {
        "/opt/Pictavo",
        "/home/u/My Programs/Pictavo",
        "/home/u/it's \"quoted\"",
        "/home/u/$HOME and `date`",
        "/home/u/100% %f %U",
        "/home/u/back\\slash\\\\double",
        "/home/u/图片 转换器",
        "/home/u/semi;colon|pipe&amp<less>~tilde*?#(x)",
        "/home/u/trailing blank ",
    };
    // Every round writes to the same three file names, so from the second folder on the calls also
    // replace entries that exist.
    for (const std::string& folder : awkwardFolders) {
        SCOPED_TRACE(folder);
        const ShortcutInfo info = Info(folder);
        ASSERT_TRUE(CreateShortcut(info, CSIDL_DESKTOP, m_folders));
        ASSERT_TRUE(CreateShortcut(info, CSIDL_COMMON_STARTMENU, m_folders));

        const struct {
            fs::path entry;
            std::string name;
            std::string program;
        } entries[] = {
            {Desktop() / "Pictavo.desktop", "Pictavo", folder + "/Pictavo.exe"},
            {MenuFolder() / "Pictavo.desktop", "Pictavo", folder + "/Pictavo.exe"},
            {MenuFolder() / "卸载 Pictavo.desktop", "卸载 Pictavo", folder + "/Uninst.exe"},
        };
        for (const auto& e : entries) {
            SCOPED_TRACE(e.entry.filename().string());
            // The whole text is compared, so a mere warning or hint fails the test even when the
            // exit code is 0.
            EXPECT_EQ(Validate(e.entry, m_temp / "validate.txt"), "exit 0: ");
            DesktopGroup group = ReadDesktopEntry(e.entry);
            EXPECT_EQ(group["Type"], "Application");
            EXPECT_EQ(group["Name"], e.name);
            // Comparing with a list of one also catches bad quoting: an unquoted "/home/u/My
            // Programs/Pictavo/Pictavo.exe" would come back as two arguments.
            EXPECT_EQ(SplitExec(group["Exec"]), std::vector<std::string>{e.program});
            EXPECT_EQ(group["Path"], folder);
            // count() looks without touching the map; operator[] would add the missing key with an
            // empty value.
            EXPECT_EQ(group.count("Icon"), 0u);
            EXPECT_EQ(group.count("Comment"), 0u);
            struct stat info {};
            ASSERT_EQ(stat(e.entry.c_str(), &info), 0);
            // The mask drops the file type but keeps the set-id and sticky bits, so the mode must
            // be exactly rwxr-xr-x with none of those set.
            EXPECT_EQ(info.st_mode & 07777, 0755u);
        }
    }
}

// The entries as a desktop starts them: GLib's launcher runs the program from
// the working folder, and a stand-in program there records what it was given.
TEST_F(ShortcutTest, ALauncherStartsTheTargetInTheWorkingFolder)
{
    // GLib looks for the program before it undoes "%%", so a "%" in the
    // program's path is left to the validator test above.
    const std::string awkwardNames[] = {
        "My Programs", "it's \"quoted\"", "$HOME and `date`", "back\\slash", "图片 转换器",
    };
    for (const std::string& name : awkwardNames) {
        SCOPED_TRACE(name);
        // A folder for each name, so a record left by an earlier round cannot pass for this one's.
        const fs::path folder = m_temp / "install" / name;
        fs::create_directories(folder);
        // The record's name is relative, so it turns up in the install folder only if the program
        // was started there. It is written under another name and then moved, so that once
        // launched.txt exists it is complete.
        WriteTextFile(folder / "Pictavo.exe", "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > launched.tmp\n"
                                              "mv launched.tmp launched.txt\n");
        fs::permissions(folder / "Pictavo.exe", fs::perms::owner_all);

        ShortcutInfo info = Info(folder.string());
        info.arguments = L"-run \"two words\" 50%";
        ASSERT_TRUE(CreateShortcut(info, CSIDL_DESKTOP, m_folders));
        // This quoting is for the command line given to gio and has nothing to do with the quoting
        // inside the entry.
        const std::wstring launch =
            L"/usr/bin/gio launch " + platform::QuoteArgument(Utf8ToWide((Desktop() / "Pictavo.desktop").string()));
        int exitCode = -1;
        ASSERT_TRUE(platform::RunProcessAndWait(launch, exitCode).started());
        ASSERT_EQ(exitCode, 0);

        const fs::path record = folder / "launched.txt";
        // The launcher may return before the program has done its work, so its exit code is not
        // enough and the record is waited for.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(record)) << "the program did not run within 20 s";
        // One line for the program itself and one for each argument: "two words" must arrive as a
        // single argument and "50%" with one percent sign.
        EXPECT_EQ(ReadTextFile(record), (folder / "Pictavo.exe").string() + "\n-run\ntwo words\n50%\n");
    }
}

TEST_F(ShortcutTest, ArgumentsIconAndCommentCarryOver)
{
    const fs::path icon = m_temp / "icon folder/icon.ico";
    fs::create_directories(icon.parent_path());
    // The entry names this file although its content is no image.
    WriteTextFile(icon, "not really an icon");

    ShortcutInfo info = Info("/opt/Pictavo");
    info.arguments = L"-run \"two words\" 50%";
    info.iconFile = Utf8ToWide(icon.string());
    // The leading blank, the backslash and the "$" must all come back unchanged after reading.
    info.description = L" 图片格式转换 \\ $1";
    ASSERT_TRUE(CreateShortcut(info, CSIDL_COMMON_STARTMENU, m_folders));
    // Arguments, icon and comment are expected in the uninstall entry as well as in the program's.
    for (const char* name : {"Pictavo.desktop", "卸载 Pictavo.desktop"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Validate(MenuFolder() / name, m_temp / "validate.txt"), "exit 0: ");
        DesktopGroup group = ReadDesktopEntry(MenuFolder() / name);
        const std::vector<std::string> exec = SplitExec(group["Exec"]);
        // Must stop the test on failure, since the next check skips the first element, the
        // program, and would step past the end of an empty list.
        ASSERT_EQ(exec.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(exec.begin() + 1, exec.end()),
                  (std::vector<std::string>{"-run", "two words", "50%"}));
        EXPECT_EQ(group["Icon"], icon.string());
        EXPECT_EQ(group["Comment"], " 图片格式转换 \\ $1");
    }

    // An icon that does not exist is left out rather than shown broken.
    info.iconFile = Utf8ToWide((m_temp / "missing.ico").string());
    // A missing icon costs the entry its Icon key but not its success.
    ASSERT_TRUE(CreateShortcut(info, CSIDL_DESKTOP, m_folders));
    EXPECT_EQ(ReadDesktopEntry(Desktop() / "Pictavo.desktop").count("Icon"), 0u);
}

TEST_F(ShortcutTest, MenuFolderHoldsTheProgramAndTheUninstallEntry)
{
    ASSERT_TRUE(CreateShortcut(Info("/opt/Pictavo"), CSIDL_COMMON_STARTMENU, m_folders));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(MenuFolder()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order. Sorting compares bytes, which puts "P" before
    // the first byte of the Chinese name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Pictavo.desktop", "卸载 Pictavo.desktop"}));

    // Without an uninstaller only the program entry is made; the desktop never gets one.
    ShortcutInfo noUninstaller = Info("/opt/Other");
    noUninstaller.name = L"Other";
    noUninstaller.uninstallerTarget.clear();
    ASSERT_TRUE(CreateShortcut(noUninstaller, CSIDL_COMMON_STARTMENU, m_folders));
    EXPECT_TRUE(fs::exists(MenuFolder("Other") / "Other.desktop"));
    EXPECT_FALSE(fs::exists(MenuFolder("Other") / "卸载 Other.desktop"));
    // This Info does name an uninstaller, so it is the desktop as the place that keeps the
    // uninstall entry away.
    ASSERT_TRUE(CreateShortcut(Info("/opt/Pictavo"), CSIDL_DESKTOP, m_folders));
    EXPECT_FALSE(fs::exists(Desktop() / "卸载 Pictavo.desktop"));
}

TEST_F(ShortcutTest, FoldersThatDoNotExistGetNoEntry)
{
    // Complete and valid, so each refusal below comes from the place asked for and not from the
    // content.
    const ShortcutInfo info = Info("/opt/Pictavo");
    // Linux desktops have no quick-launch bar.
    EXPECT_FALSE(CreateShortcut(info, CSIDL_APPDATA, m_folders));
    // The same refusal with the default folders instead of the fixture's.
    EXPECT_FALSE(CreateShortcut(info, CSIDL_APPDATA));

    // fs::remove takes a directory only when it is empty, which holds here as no entry has been
    // made yet. The desktop folder must not be created on demand.
    fs::remove(Desktop());
    EXPECT_FALSE(CreateShortcut(info, CSIDL_DESKTOP, m_folders));
    EXPECT_FALSE(fs::exists(Desktop()));

    // The applications folder appears with the first entry anybody makes.
    fs::remove_all(m_temp / "share");
    // Here three levels are missing, share, applications and the product's own folder, and all
    // must be created.
    EXPECT_TRUE(CreateShortcut(info, CSIDL_COMMON_STARTMENU, m_folders));
    EXPECT_TRUE(fs::exists(MenuFolder() / "Pictavo.desktop"));
}

TEST_F(ShortcutTest, NamesThatAreNoPlainFileNameMakeAndRemoveNothing)
{
    // A witness one level above the applications folder. As deleting removes a product's whole
    // menu folder, the name ".." would take "share" and this file with it, and "." the
    // applications folder itself.
    WriteTextFile(m_temp / "share/keep.desktop", "[Desktop Entry]\n");
    for (const wchar_t* name : {L"", L".", L"..", L"../share", L"a/b", L"/abs"}) {
        SCOPED_TRACE(WideToUtf8(name));
        ShortcutInfo info = Info("/opt/Pictavo");
        info.name = name;
        EXPECT_FALSE(CreateShortcut(info, CSIDL_DESKTOP, m_folders));
        EXPECT_FALSE(CreateShortcut(info, CSIDL_COMMON_STARTMENU, m_folders));
        DeleteShortcut(name, CSIDL_COMMON_STARTMENU, m_folders);
        DeleteShortcut(name, CSIDL_DESKTOP, m_folders);
        EXPECT_TRUE(fs::exists(m_temp / "share/keep.desktop"));
        // is_empty throws when the path is gone, so this also proves that the folder still stands.
        EXPECT_TRUE(fs::is_empty(m_temp / "share/applications"));
        EXPECT_TRUE(fs::is_empty(Desktop()));
    }
}

TEST_F(ShortcutTest, DeletingRemovesTheWholeMenuFolderAndOnlyTheProductsDesktopEntry)
{
    ASSERT_TRUE(CreateShortcut(Info("/opt/Pictavo"), CSIDL_DESKTOP, m_folders));
    ASSERT_TRUE(CreateShortcut(Info("/opt/Pictavo"), CSIDL_COMMON_STARTMENU, m_folders));
    // A file the installer did not write: in the menu folder it goes with the folder, while the
    // one on the desktop stays.
    WriteTextFile(MenuFolder() / "user's own.desktop", "[Desktop Entry]\n");
    WriteTextFile(Desktop() / "Other.desktop", "[Desktop Entry]\n");

    // Deleting for the unsupported place must not spill over to the desktop entry of the same
    // name.
    DeleteShortcut(L"Pictavo", CSIDL_APPDATA, m_folders);
    EXPECT_TRUE(fs::exists(Desktop() / "Pictavo.desktop"));

    DeleteShortcut(L"Pictavo", CSIDL_COMMON_STARTMENU, m_folders);
    DeleteShortcut(L"Pictavo", CSIDL_DESKTOP, m_folders);
    EXPECT_FALSE(fs::exists(MenuFolder()));
    EXPECT_FALSE(fs::exists(Desktop() / "Pictavo.desktop"));
    EXPECT_TRUE(fs::exists(Desktop() / "Other.desktop"));
    // The parent is shared with other programs and has to outlive the product's folder.
    EXPECT_TRUE(fs::exists(m_temp / "share/applications"));

    // Nothing left to delete is no failure.
    DeleteShortcut(L"Pictavo", CSIDL_COMMON_STARTMENU, m_folders);
    DeleteShortcut(L"Pictavo", CSIDL_DESKTOP, m_folders);
}

TEST_F(ShortcutTest, ASecondInstallReplacesTheEntries)
{
    ASSERT_TRUE(CreateShortcut(Info("/opt/Old"), CSIDL_DESKTOP, m_folders));
    ASSERT_TRUE(CreateShortcut(Info("/opt/New"), CSIDL_DESKTOP, m_folders));
    EXPECT_EQ(ReadDesktopEntry(Desktop() / "Pictavo.desktop")["Path"], "/opt/New");
    // A default-made iterator marks the end, so this lists the whole desktop; the count would show
    // anything left beside the replaced entry.
    std::vector<fs::path> files(fs::directory_iterator(Desktop()), fs::directory_iterator{});
    EXPECT_EQ(files.size(), 1u) << "no temporary file may remain";
}

}  // namespace
