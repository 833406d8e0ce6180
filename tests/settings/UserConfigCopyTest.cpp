/*
 * Runs the readers and writers of config.ini as an account without root's rights and checks which
 * of two files they use: the installed one or a copy in the user's home. The fixture builds both
 * places as root, then AsUser runs the code under test in a forked child and hands back an empty
 * string or a failure text. Afterwards the parent, still root, examines the text, owner and mode
 * of the files. The scenarios differ in who may write the folder or the file, whether a copy
 * exists already, and what sits in its place.
 */
#include "UserConfigCopy.h"
#include "ConfigFile.h"

#include "OrdinaryUser.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The comment line, service_host and the second section are there to be found again in the copy,
// which shows that the whole file was carried over and not just the value being written.
constexpr char kInstalled[] = "; written by the installer\r\n"
                              "[CONFIG]\r\n"
                              "out_dir=/srv/installed-out\r\n"
                              "version=1.4.0\r\n"
                              "service_host=svc.example.test\r\n"
                              "[MACHINE]\r\n"
                              "MachineId=installed-id\r\n";

// Failure text for the scenario's report, "" when the values match.
std::string Expect(const std::wstring& actual, const std::wstring& expected, const char* what)
{
    return actual == expected ? std::string() : std::string(what) + ": got \"" + WideToAnsi(actual) + "\"";
}

// Lets a scenario return several checks as one text. The checks are all evaluated before the call,
// so a later one runs even when an earlier one has failed.
std::string FirstFailure(std::initializer_list<std::string> checks)
{
    for (const std::string& failure : checks)
        if (!failure.empty())
            return failure;
    return {};
}

// root's install: a folder only root may write, the file readable by all.
class UserConfigCopyTest : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here and gtest then leaves out the test's body, so the bodies can
    // rely on being root. The explicit chmod makes the folder's mode independent of the umask.
    void SetUp() override
    {
        if (!CanRunAsOrdinaryUser())
            GTEST_SKIP() << "needs root to act as another account";
        fs::create_directories(m_installDir);
        chmod(m_installDir.c_str(), 0755);
        OpenPathToOtherUsers(m_installDir);
        PrepareOrdinaryUserHome(m_home);
    }

    void Install(const std::string& text)
    {
        WriteTextFile(InstalledFile(), text);
        chmod(InstalledFile().c_str(), 0644);
    }

    fs::path InstalledFile() const { return m_installDir / "config.ini"; }
    std::wstring ConfigPath() const { return AnsiToWide(InstalledFile().string()); }
    fs::path CopyFolder() const { return m_home / ".config/Pictavo"; }
    fs::path CopyFile() const { return CopyFolder() / "config.ini"; }

    // The scenario works on the child's copy of this process's memory, so only the returned text
    // and changes to files reach the test. That is why scenarios return failures as text instead
    // of using gtest's macros.
    std::string AsUser(const std::function<std::string()>& scenario) { return RunAsOrdinaryUser(m_home, scenario); }

    // Declared first because both paths below are built from it.
    TempDir m_dir;
    fs::path m_installDir = m_dir / "opt/Pictavo";
    fs::path m_home = m_dir / "user";
};

TEST_F(UserConfigCopyTest, EveryWriterInAReadOnlyInstallMakesTheCopyAndLeavesTheInstalledFile)
{
    const struct {
        const char* writer;
        std::function<bool(const std::wstring&)> write;
        // Runs in the same child right after the write. The "version" case returns no failure here
        // and relies on storedLine alone.
        std::function<std::string(const std::wstring&)> readBack;
        const char* storedLine;
    } cases[] = {
        {"out_dir", [](const std::wstring& p) { return WriteOutDir(p, L"/home/u/Pictures"); },
         [](const std::wstring& p) { return Expect(ReadOutDir(p), L"/home/u/Pictures", "out_dir"); },
         "out_dir=/home/u/Pictures"},
        {"version", [](const std::wstring& p) { return WriteConfigVersion(p, L"2.0.1"); },
         [](const std::wstring&) { return std::string(); }, "version=2.0.1"},
        {"machine id", [](const std::wstring& p) { return WriteConfigMachineId(p, L"feedbeef"); },
         [](const std::wstring& p) { return Expect(ReadConfigMachineId(p), L"feedbeef", "machine id"); },
         "MachineId=feedbeef"},
        {"install report", [](const std::wstring& p) { return ClearInstallReportDue(p); },
         [](const std::wstring& p) { return IsInstallReportDue(p) ? "report still due" : ""; },
         "install_stattistics=0"},
        {"empty sign-in key", [](const std::wstring& p) { return WriteSavedKey(p, L""); },
         [](const std::wstring& p) { return Expect(ReadSavedKey(p), L"", "key"); }, "key="},
    };
    Install(kInstalled);
    const std::string installedBefore = ReadTextFile(InstalledFile());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        // Without this the copy from the case before would be read first, and out_dir would be
        // /home/u/Pictures instead of the installed value.
        fs::remove_all(CopyFolder());
        const std::wstring configPath = ConfigPath();
        EXPECT_EQ(AsUser([&] {
                      if (!NeedsUserConfigCopy(configPath))
                          return std::string("the installed folder counts as writable");
                      // Has to come before the write: from then on values are read from the copy.
                      if (ReadOutDir(configPath) != L"/srv/installed-out")
                          return std::string("the installed value is not read before any write");
                      // Asked inside the child, where HOME and the XDG folders point into m_home.
                      if (access(WideToAnsi(UserConfigCopyPath()).c_str(), F_OK) == 0)
                          return std::string("a read made the copy");
                      if (!c.write(configPath))
                          return std::string("the write failed");
                      return FirstFailure({c.readBack(configPath),
                                           Expect(ReadServiceHost(configPath), L"svc.example.test", "service host")});
                  }),
                  "");
        EXPECT_EQ(ReadTextFile(InstalledFile()), installedBefore);
        const std::string copy = ReadTextFile(CopyFile());
        EXPECT_NE(copy.find(c.storedLine), std::string::npos) << copy;
        // "version=" is looked for without its number, because the version case turns 1.4.0 into
        // 2.0.1.
        for (const char* kept :
             {"; written by the installer", "version=", "service_host=svc.example.test", "[MACHINE]"})
            EXPECT_NE(copy.find(kept), std::string::npos) << kept << " lost from:\n" << copy;

        // lstat describes the entry itself, so a link in the copy's place would show up as a link
        // and not as its target.
        struct stat info {};
        ASSERT_EQ(lstat(CopyFile().c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, kOrdinaryUid);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(lstat(CopyFolder().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST_F(UserConfigCopyTest, OnceTheCopyExistsItIsReadInsteadOfTheInstalledFile)
{
    Install(kInstalled);
    // Two children run in this test, and what the second one knows of the first one's write comes
    // from the copy on disk.
    const std::wstring configPath = ConfigPath();
    ASSERT_EQ(AsUser([&] { return WriteOutDir(configPath, L"/home/u/out") ? "" : "the write failed"; }), "");

    // root updates the installation afterwards; this user keeps the copy's values
    Install("[CONFIG]\nout_dir=/srv/changed\nversion=9.9\nservice_host=changed.test\n");
    EXPECT_EQ(AsUser([&] {
                  // The user wrote only out_dir, yet service_host keeps its old value as well: the
                  // first write copied the whole file, and later changes to the installed one are
                  // not merged in.
                  return FirstFailure({Expect(ReadOutDir(configPath), L"/home/u/out", "out_dir"),
                                       Expect(ReadServiceHost(configPath), L"svc.example.test", "service host"),
                                       Expect(ConfigReadPath(configPath), UserConfigCopyPath(), "read path")});
              }),
              "");
}

TEST_F(UserConfigCopyTest, AReadOnlyInstallWithoutAFileStartsAnEmptyCopy)
{
    const std::wstring configPath = ConfigPath();
    // Install() is not called, so the folder exists but holds no file to copy, and the result has
    // just the section and value written here.
    ASSERT_EQ(AsUser([&] { return WriteOutDir(configPath, L"/home/u/out") ? "" : "the write failed"; }), "");
    EXPECT_FALSE(fs::exists(InstalledFile()));
    EXPECT_EQ(ReadTextFile(CopyFile()), "[CONFIG]\nout_dir=/home/u/out\n");
}

TEST_F(UserConfigCopyTest, AWritableInstallIsWrittenInPlaceWithoutACopy)
{
    Install(kInstalled);
    // a per-user install: the folder and the file belong to the user
    ASSERT_EQ(chown(m_installDir.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
    ASSERT_EQ(chown(InstalledFile().c_str(), kOrdinaryUid, kOrdinaryGid), 0);
    const std::wstring configPath = ConfigPath();
    EXPECT_EQ(AsUser([&] {
                  if (NeedsUserConfigCopy(configPath))
                      return std::string("a writable folder asks for a copy");
                  return std::string(WriteOutDir(configPath, L"/home/u/out") ? "" : "the write failed");
              }),
              "");
    EXPECT_NE(ReadTextFile(InstalledFile()).find("out_dir=/home/u/out"), std::string::npos);
    EXPECT_FALSE(fs::exists(CopyFolder()));
}

TEST_F(UserConfigCopyTest, AFileTheUserMayNotWriteInAWritableFolderAlsoGoesToTheCopy)
{
    Install(kInstalled);
    ASSERT_EQ(chown(m_installDir.c_str(), kOrdinaryUid, kOrdinaryGid), 0);  // the file stays root's, 0644
    const std::string installedBefore = ReadTextFile(InstalledFile());
    const std::wstring configPath = ConfigPath();
    // Owning the folder would let the user replace root's file by a rename. The unchanged text
    // below shows that the writer does not do so.
    EXPECT_EQ(AsUser([&] { return WriteOutDir(configPath, L"/home/u/out") ? "" : "the write failed"; }), "");
    EXPECT_EQ(ReadTextFile(InstalledFile()), installedBefore);
    EXPECT_NE(ReadTextFile(CopyFile()).find("out_dir=/home/u/out"), std::string::npos);
}

TEST_F(UserConfigCopyTest, APlantedCopyIsNeverWrittenThroughNorRead)
{
    // Given to the user further down, so permissions alone would let a write through the link
    // succeed.
    const fs::path victim = m_home / "victim.ini";
    const struct {
        const char* trap;
        std::function<void()> plant;
    } cases[] = {
        {"link to a file", [&] { fs::create_symlink(victim, CopyFile()); }},
        {"dangling link", [&] { fs::create_symlink(m_home / "nowhere.ini", CopyFile()); }},
        {"folder at the copy's place", [&] { fs::create_directory(CopyFile()); }},
        {"copy folder open to others",
         [&] {
             chmod(CopyFolder().c_str(), 0755);
             WriteTextFile(CopyFile(), "[CONFIG]\nout_dir=/planted\n");
         }},
    };
    Install(kInstalled);
    const std::wstring configPath = ConfigPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        // remove_all deletes a link itself and does not follow it, so the victim outlives the
        // clean-up.
        fs::remove_all(CopyFolder());
        fs::create_directory(CopyFolder());
        chmod(CopyFolder().c_str(), 0700);
        WriteTextFile(victim, "[CONFIG]\nout_dir=/victim\n");
        // Comes after the folder was set to 0700, because the last case opens it to 0755 again.
        c.plant();
        // lchown changes the owner of a link and not of its target. With everything owned by the
        // user, a foreign owner cannot be the reason for the refusal, which leaves the kind of
        // entry or the folder's mode.
        for (const fs::path& planted : {CopyFolder(), CopyFile(), victim})
            lchown(planted.c_str(), kOrdinaryUid, kOrdinaryGid);

        EXPECT_EQ(AsUser([&] {
                      if (WriteOutDir(configPath, L"/home/u/out"))
                          return std::string("the write went through");
                      // With the planted entry refused, reading falls back to the installed file
                      // and returns neither /victim nor /planted.
                      return Expect(ReadOutDir(configPath), L"/srv/installed-out", "out_dir");
                  }),
                  "");
        EXPECT_EQ(ReadTextFile(victim), "[CONFIG]\nout_dir=/victim\n");
        // A write through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(m_home / "nowhere.ini"));
    }
}

}  // namespace
