/*
 * Checks how folder paths follow from environment variables, the user-dirs.dirs file and the
 * account that asks. The fixture points HOME and two XDG variables at known values, so the
 * machine's own settings do not decide the results, and the table-driven tests then change one
 * input per case and ask again. Install folders also depend on being root, so a root run repeats
 * the query in a forked child that gives up its rights and sends the answer back through a pipe.
 */
#include "SpecialFolders.h"

#include "EnvironmentScope.h"
#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::Utf8ToWide;

class SpecialFoldersTest : public ::testing::Test {
protected:
    std::wstring Home(const std::string& below = "") const { return Utf8ToWide(m_home + below); }

    // Must stay ahead of the members below, whose initializers build paths from it; members are
    // initialized in order of declaration.
    TempDir m_temp;
    const std::string m_home = (m_temp / "home").string();
    EnvironmentScope m_homeVariable{"HOME", m_home};
    EnvironmentScope m_config{"XDG_CONFIG_HOME", (m_temp / "config").string()};
    EnvironmentScope m_data{"XDG_DATA_HOME", "/srv/data"};
};

TEST_F(SpecialFoldersTest, TemporaryFolderEndsWithASlash)
{
    // Unset and empty both fall back to /tmp, and a slash is added only where none is present.
    const struct {
        const char* tmpdir;  // nullptr = unset
        std::wstring folder;
    } cases[] = {
        {"/var/tmp/x", L"/var/tmp/x/"},
        {"/var/tmp/x/", L"/var/tmp/x/"},
        {"", L"/tmp/"},
        {nullptr, L"/tmp/"},
    };
    EnvironmentScope tmpdir("TMPDIR", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tmpdir ? c.tmpdir : "unset");
        c.tmpdir ? tmpdir.Set(c.tmpdir) : tmpdir.Unset();
        EXPECT_EQ(platform::GetTemporaryFolder(), c.folder);
    }
}

TEST_F(SpecialFoldersTest, UserDataFolderFollowsXdgDataHome)
{
    // The opposite rule to the temporary folder: a trailing slash is dropped. A relative path is
    // treated like an unset variable.
    const struct {
        const char* value;  // nullptr = unset
        std::wstring folder;
    } cases[] = {
        {"/srv/data", L"/srv/data"}, {"/srv/data/", L"/srv/data"},     {"relative/data", Home("/.local/share")},
        {"", Home("/.local/share")}, {nullptr, Home("/.local/share")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        c.value ? m_data.Set(c.value) : m_data.Unset();
        EXPECT_EQ(platform::GetUserDataFolder(), c.folder);
    }
}

TEST_F(SpecialFoldersTest, DesktopAndDocumentsComeFromUserDirs)
{
    // Both folders are checked in every case, so a line for one also shows that the other keeps
    // its default. $HOME counts only as a whole name: $HOMEX/desk gives the default. In the
    // escapes case the file itself holds \"Desk\" and \$1, which must read as "Desk" and $1.
    const struct {
        const char* trap;
        std::string file;  // user-dirs.dirs; empty = no file
        std::wstring desktop, documents;
    } cases[] = {
        {"no-file", "", Home("/Desktop"), Home("/Documents")},
        {"home-relative", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n",
         Home("/Schreibtisch"), Home("/文档")},
        {"absolute-with-trailing-slash", "XDG_DESKTOP_DIR=\"/srv/desk/\"\n", L"/srv/desk", Home("/Documents")},
        {"commented-out", "# XDG_DESKTOP_DIR=\"/wrong\"\n", Home("/Desktop"), Home("/Documents")},
        {"relative-path", "XDG_DESKTOP_DIR=\"desk\"\n", Home("/Desktop"), Home("/Documents")},
        {"unquoted", "XDG_DESKTOP_DIR=$HOME/desk\n", Home("/Desktop"), Home("/Documents")},
        {"home-prefix-only", "XDG_DESKTOP_DIR=\"$HOMEX/desk\"\n", Home("/Desktop"), Home("/Documents")},
        {"home-itself", "XDG_DESKTOP_DIR=\"$HOME\"\n", Home(), Home("/Documents")},
        {"shell-escapes", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\" \\$1\"\n", Home("/My \"Desk\" $1"),
         Home("/Documents")},
        {"last-one-wins", "XDG_DESKTOP_DIR=\"$HOME/a\"\nXDG_DESKTOP_DIR=\"$HOME/b\"\n", Home("/b"), Home("/Documents")},
        {"longer-key", "XDG_DESKTOP_DIR_OLD=\"/old\"\n", Home("/Desktop"), Home("/Documents")},
        {"spaces-around", "  XDG_DOCUMENTS_DIR = \"/srv/docs\"\n", Home("/Desktop"), L"/srv/docs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        // Removes what the previous case wrote; otherwise its file could answer for a case that
        // has none.
        fs::remove_all(m_temp / "config");
        if (!c.file.empty()) {
            fs::create_directories(m_temp / "config");
            WriteTextFile(m_temp / "config/user-dirs.dirs", c.file);
        }
        EXPECT_EQ(platform::GetDesktopFolder(), c.desktop);
        EXPECT_EQ(platform::GetDocumentsFolder(), c.documents);
    }
}

struct InstallFolders {
    std::wstring applications, programFiles;
};

InstallFolders InstallFoldersHere()
{
    return {platform::GetApplicationsFolder(), platform::GetProgramFilesFolder()};
}

// Runs InstallFoldersHere as an ordinary account in a forked child.
std::optional<InstallFolders> InstallFoldersOfAnOrdinaryUser()
{
    // The child works on a copy of the memory, so its result has to travel through a pipe.
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    // Setting all three user ids gives up root for good, so it happens in a child and the test
    // process keeps its rights.
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const uid_t nobody = 65534;
        // The group goes first: once the user id is no longer root, the process may not switch to
        // a foreign group.
        if (setresgid(nobody, nobody, nobody) != 0 || setresuid(nobody, nobody, nobody) != 0)
            _exit(1);
        const InstallFolders folders = InstallFoldersHere();
        const std::string text =
            platform::WideToUtf8(folders.applications) + "\n" + platform::WideToUtf8(folders.programFiles) + "\n";
        _exit(write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    // While the parent holds a write end, its read loop never sees end of file.
    close(channel[1]);
    std::string text;
    char buffer[512];
    // Reads to the end before waiting, so the child cannot be stuck on a full pipe while the
    // parent waits for it to exit.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const size_t newline = text.find('\n');
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || newline == std::string::npos)
        return std::nullopt;
    // For "/a\n/b\n" the size is 6 and the first newline is at 2, so the second path starts at 3
    // and has 6 - 2 - 2 = 2 characters, leaving out the final newline.
    return InstallFolders{Utf8ToWide(text.substr(0, newline)),
                          Utf8ToWide(text.substr(newline + 1, text.size() - newline - 2))};
}

TEST_F(SpecialFoldersTest, InstallFoldersDependOnWhoInstalls)
{
    // Nothing here writes to the folders, so the system's own may be named.
    EnvironmentScope systemMenus{"PICTAVO_SYSTEM_APPLICATIONS_DIR", "/srv/menus"};
    systemMenus.Unset();
    const InstallFolders here = InstallFoldersHere();
    // An ordinary account can check only its own folders under XDG_DATA_HOME. Root goes on to the
    // system folders, the override and the child without rights.
    if (geteuid() != 0) {
        EXPECT_EQ(here.applications, L"/srv/data/applications");
        EXPECT_EQ(here.programFiles, L"/srv/data");
        GTEST_SKIP() << "the root case needs root";
    }
    EXPECT_EQ(here.applications, L"/usr/local/share/applications");
    EXPECT_EQ(here.programFiles, L"/opt");
    systemMenus.Set("/srv/menus");
    EXPECT_EQ(InstallFoldersHere().applications, L"/srv/menus");

    // The child inherits the override set above and must still get the data folder, which shows
    // that the variable counts for root only.
    const std::optional<InstallFolders> ordinary = InstallFoldersOfAnOrdinaryUser();
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(ordinary->applications, L"/srv/data/applications");
    EXPECT_EQ(ordinary->programFiles, L"/srv/data");
}

TEST_F(SpecialFoldersTest, ThereIsNoQuickLaunchFolder)
{
    EXPECT_EQ(platform::GetQuickLaunchFolder(), L"");
}

}  // namespace
