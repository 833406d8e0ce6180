/*
 * Runs CInstallMgr against packages built on disk and checks the step records it hands to its sink
 * together with what it leaves behind: files, settings, the firewall rule and the menu entries. A
 * test fills m_payload, creates the manager with a sink, passes it to Prepare and then starts it,
 * on a separate thread through BeginInstallThread or on the test's own through IntallSoftware.
 * Where the sink is that of m_records, Take then yields the records of that run, which are
 * compared as a whole and in order.
 */
#include "CInstallMgr.h"

#include "CFirewallSettings.h"
#include "ConfigFile.h"
#include "InstallManifest.h"
#include "PackageDescription.h"
#include "ProductKey.h"
#include "StringUtils.h"
#include "UninstallEntry.h"

#include "EnvironmentScope.h"
#include "InstallerFixture.h"
#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;

mode_t PermissionsOf(const fs::path& file)
{
    // lstat looks at a link itself and not at its target. The mask 07777 drops the file type bits
    // and keeps the permissions with set-user-ID, set-group-ID and sticky, so a regular 0755 file
    // gives exactly 0755.
    struct stat info {};
    EXPECT_EQ(lstat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

void WriteFileWithMode(const fs::path& file, std::string_view content, mode_t mode)
{
    WriteTextFile(file, content);
    // The umask trims the mode a file is created with but not one set by chmod, so the tests get
    // the exact bits they name.
    ASSERT_EQ(chmod(file.c_str(), mode), 0);
}

// The records of an installation in which nothing fails. The first number climbs from 5 to 100 and
// the second stays 0, where a failed step has -1. Two records share the 20, so the text is needed
// to tell them apart.
const std::vector<StepProgress> kSuccessfulRun{
    {5, 0, L""},
    {20, 0, L"拷贝文件完成"},
    {20, 0, L"机器码生成完成"},
    {30, 0, L"拷贝依赖文件完成"},
    {90, 0, L"安装完成初始化"},
    {100, 0, L"安装完成"},
};

class InstallEngineTest : public InstallerFixture {};

TEST_F(InstallEngineTest, InstallThreadCopiesThePayloadAndRecordsTheInstallation)
{
    fs::create_directories(m_payload / "plugins/codecs/raw");
    fs::create_directories(m_payload / "empty/inner");
    WriteFileWithMode(m_payload / "Pictavo.exe", "new program", 0755);
    WriteFileWithMode(m_payload / "Uninst.exe", "uninstaller", 0755);
    WriteFileWithMode(m_payload / "icon.ico", "icon", 0644);
    WriteFileWithMode(m_payload / "plugins/codecs/raw/decoder.so", "decoder", 0755);
    WriteFileWithMode(m_payload / "plugins/readme.txt", "notes", 0600);
    // The copy goes by the exact spelling "Setup.exe", also inside a longer name: this file and
    // OldSetup.exe.bak stay behind, while setup.exe is copied.
    WriteTextFile(m_payload / "Setup.exe", "installer");
    WriteTextFile(m_payload / "OldSetup.exe.bak", "old installer");
    WriteTextFile(m_payload / "setup.exe", "a program of that name in lower case");
    WriteTextFile(m_payload / "libcodec.so.1", "library");
    // Links are to arrive as links with the same target text, relative or absolute, even where the
    // target lies outside the package.
    fs::create_symlink("libcodec.so.1", m_payload / "libcodec.so");
    fs::create_symlink("/etc/hostname", m_payload / "outside");
    // An earlier installation: its program is replaced, the user's file stays.
    fs::create_directories(m_installDir);
    WriteTextFile(m_installDir / "Pictavo.exe", "old program");
    WriteTextFile(m_installDir / "my-presets.txt", "the user's");

    {
        CInstallMgr manager(m_records.Sink());
        Prepare(manager);
        ASSERT_TRUE(manager.BeginInstallThread());
        EXPECT_FALSE(manager.BeginInstallThread()) << "a second install thread";
        // Waits for the last record before the block ends and the manager is destroyed, so the
        // checks below meet a finished installation.
        ASSERT_TRUE(m_records.WaitForStep(100));
    }
    EXPECT_THAT(m_records.Take(), ElementsAreArray(kSuccessfulRun));

    // libduikit.so is not among the payload files written above; it comes from the package folder
    // in a later step. setup.exe and my-presets.txt were written without a chosen mode, and 0644
    // is what a umask of 022 leaves of 0666.
    const struct {
        const char* file;
        const char* content;
        mode_t mode;
    } copied[] = {
        {"Pictavo.exe", "new program", 0755},
        {"Uninst.exe", "uninstaller", 0755},
        {"plugins/codecs/raw/decoder.so", "decoder", 0755},
        {"plugins/readme.txt", "notes", 0600},
        {"setup.exe", "a program of that name in lower case", 0644},
        {"libduikit.so", "kit library", 0755},
        {"my-presets.txt", "the user's", 0644},
    };
    for (const auto& c : copied) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadTextFile(m_installDir / c.file), c.content);
        EXPECT_EQ(PermissionsOf(m_installDir / c.file), c.mode);
    }
    EXPECT_TRUE(fs::is_directory(m_installDir / "empty/inner"));
    EXPECT_FALSE(fs::exists(m_installDir / "Setup.exe"));
    EXPECT_FALSE(fs::exists(m_installDir / "OldSetup.exe.bak"));
    for (const auto& [link, target] : {std::pair{"libcodec.so", "libcodec.so.1"}, {"outside", "/etc/hostname"}}) {
        SCOPED_TRACE(link);
        // read_symlink throws when the path is not a link, so this has to hold before the target
        // is compared.
        ASSERT_TRUE(fs::is_symlink(m_installDir / link));
        EXPECT_EQ(fs::read_symlink(m_installDir / link), target);
    }

    EXPECT_TRUE(std::regex_match(WideToAnsi(g_MachineId), std::regex("[0-9a-f]{32}")));
    const std::wstring installDir = AnsiToWide(m_installDir.string());
    EXPECT_EQ(ReadConfigMachineId(ConfigPathIn(installDir)), g_MachineId);
    // The path does not exist, so this answer has to come from another place than config.ini.
    EXPECT_EQ(ReadMachineId(L"/nonexistent/config.ini"), g_MachineId);
    EXPECT_EQ(ReadVersionStr(), L"1.0.0.0");
    EXPECT_EQ(ReadChannel(), L"guanwan");
    EXPECT_EQ(ReadInstallDir(), installDir);
    EXPECT_EQ(ReadAppName(), L"Pictavo");
    const UninstallEntry expected{installDir + L"/icon.ico",
                                  L"Pictavo",
                                  L"1.0.0.0",
                                  L"Quillbrook",
                                  installDir + L"/Uninst.exe",
                                  std::wstring(L"https://") + kDefaultServiceHost + L"/"};
    EXPECT_EQ(ReadUninstallEntry(), expected);
}

TEST_F(InstallEngineTest, TheManifestListsWhatEveryRunPutThereAndNothingOfTheUsers)
{
    fs::create_directories(m_payload / "plugins/codecs");
    WriteTextFile(m_payload / "Pictavo.exe", "program");
    WriteTextFile(m_payload / "plugins/codecs/raw.so", "decoder");
    WriteTextFile(m_package / "install.ini", "[CONFIG]\nReportUrlBase=http://127.0.0.1:9/stat?from=setup\n");
    // Installed into a folder the user keeps photos in.
    fs::create_directories(m_installDir / "photos");
    WriteTextFile(m_installDir / "photos/holiday.jpg", "the user's");
    WriteTextFile(m_installDir / "my-presets.txt", "the user's");
    // The second run ships a changed payload, without raw.so and with added.so, over the folder
    // the first run filled.
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            fs::remove(m_payload / "plugins/codecs/raw.so");
            WriteTextFile(m_payload / "plugins/added.so", "added");
        }
        CInstallMgr manager(m_records.Sink());
        Prepare(manager);
        manager.IntallSoftware();
        ASSERT_THAT(m_records.Take(), ElementsAreArray(kSuccessfulRun)) << "run " << run;
    }

    const std::wstring installDir = AnsiToWide(m_installDir.string());
    // raw.so came with the first run only; it is still there and still listed.
    EXPECT_EQ(ReadInstallManifest(installDir),
              (std::vector<std::string>{"Pictavo.exe", "install.manifest", "libduikit.so", "plugins",
                                        "plugins/added.so", "plugins/codecs", "plugins/codecs/raw.so"}));
    // The value has a second "=" in it, so the line must be split at the first one only for the
    // address to come through whole.
    EXPECT_EQ(ReadReportUrlBase(ConfigPathIn(installDir)), L"http://127.0.0.1:9/stat?from=setup");
}

TEST_F(InstallEngineTest, SecondInstallLeavesOneRuleAndValidEntriesForTheInstalledProgram)
{
    WriteFileWithMode(m_payload / "Pictavo.exe", "program", 0755);
    WriteFileWithMode(m_payload / "Uninst.exe", "uninstaller", 0755);
    WriteTextFile(m_payload / "icon.ico", "icon");
    // appname names the rule, the menu folder and the entries, while the program file stays
    // Pictavo.exe.
    WriteTextFile(m_package / "install.ini", "[CONFIG]\nappname=Pictavo Studio\nversion_str=2.0.1.0\n");
    for (int run = 0; run < 2; ++run) {
        CInstallMgr manager(m_records.Sink());
        Prepare(manager);
        manager.IntallSoftware();
        EXPECT_THAT(m_records.Take(), ElementsAreArray(kSuccessfulRun)) << "run " << run;
    }

    const std::vector<FirewallRule> rules = CFirewallSettings().ListRules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].name, L"Pictavo Studio");
    EXPECT_EQ(WideToAnsi(rules[0].applicationName), (m_installDir / "Pictavo.exe").string());

    const fs::path menu = m_applications / "Pictavo Studio";
    const struct {
        fs::path entry;
        const char* program;
    } entries[] = {
        {m_desktop / "Pictavo Studio.desktop", "Pictavo.exe"},
        {menu / "Pictavo Studio.desktop", "Pictavo.exe"},
        {menu / "卸载 Pictavo Studio.desktop", "Uninst.exe"},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.entry.string());
        ASSERT_TRUE(fs::exists(e.entry));
        EXPECT_EQ(RunValidator(e.entry), "") << "desktop-file-validate complains";
        const std::string text = ReadTextFile(e.entry);
        // The folder holds a blank, so the program is quoted on the Exec line.
        EXPECT_NE(text.find("\nExec=\"" + (m_installDir / e.program).string() + "\"\n"), std::string::npos) << text;
        // Exec holds a command line, which is split at blanks; Icon holds one plain path, so it
        // takes no quotes.
        EXPECT_NE(text.find("\nIcon=" + (m_installDir / "icon.ico").string() + "\n"), std::string::npos) << text;
    }
    // Two runs still leave exactly two entries here, so the second run must not add to those of
    // the first.
    EXPECT_EQ(std::distance(fs::directory_iterator(menu), fs::directory_iterator()), 2);
}

TEST_F(InstallEngineTest, FailedStepEndsTheRecordsAndLeavesTheRestUndone)
{
    const std::vector<StepProgress> copyFailed{{5, 0, L""}, {20, -1, L"拷贝文件失败"}};
    const std::vector<StepProgress> libraryFailed{
        {5, 0, L""}, {20, 0, L"拷贝文件完成"}, {20, 0, L"机器码生成完成"}, {30, -1, L"拷贝依赖文件失败"}};
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::vector<StepProgress> records;
    } cases[] = {
        // Permission bits do not stop root, a folder in the file's place does.
        {"a payload file cannot be written", [this] { fs::create_directories(m_installDir / "Pictavo.exe/inner"); },
         copyFailed},
        {"no payload in the package", [this] { fs::remove_all(m_payload); }, copyFailed},
        {"a path longer than the copy takes",
         [this] {
             // Short enough in the package, too long below the installation folder.
             const fs::path deep = m_payload / std::string(230, 'd') / std::string(230, 'e');
             // Each name of 230 letters fits the usual limit of 255, so it is the length of the
             // whole path that makes the copy fail.
             fs::create_directories(deep);
             WriteTextFile(deep / "file.txt", "deep");
         },
         copyFailed},
        {"the kit library is missing from the package", [this] { fs::remove(m_package / "libduikit.so"); },
         libraryFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case breaks something, so each starts from a fresh package. arrange has to come
        // after the payload is written, because it removes or blocks parts of what is there.
        FreshPackage();
        WriteFileWithMode(m_payload / "Pictavo.exe", "program", 0755);
        c.arrange();

        CInstallMgr manager(m_records.Sink());
        Prepare(manager);
        manager.IntallSoftware();

        EXPECT_THAT(m_records.Take(), ElementsAreArray(c.records));
        EXPECT_EQ(ReadInstallDir(), L"") << "the product was recorded";
        EXPECT_FALSE(fs::exists(m_applications)) << "a menu entry was made";
        EXPECT_TRUE(CFirewallSettings().ListRules().empty());
        // copyFailed has two records and libraryFailed four, the third being the machine id step,
        // so config.ini is expected only with the latter.
        const bool machineIdWritten = c.records.size() > 2;
        EXPECT_EQ(fs::exists(m_installDir / "config.ini"), machineIdWritten);
    }
}

// The window going away stops the copy between two files, and the window,
// being gone, gets no record after that.
TEST_F(InstallEngineTest, StopRequestEndsTheCopyBetweenFilesAndPostsNothingMore)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteTextFile(m_payload / name, name);
    std::vector<StepProgress> records;
    // The sink is built before the manager it has to stop, so it goes through this pointer, which
    // must be set before the first record arrives.
    CInstallMgr* running = nullptr;
    CInstallMgr manager([&](std::unique_ptr<StepProgress> record) {
        records.push_back(*record);
        // IntallSoftware calls the sink before it copies the first file, so the stop is already in
        // place when the copy begins.
        running->RequestStop();
    });
    running = &manager;
    Prepare(manager);

    manager.IntallSoftware();

    EXPECT_THAT(records, ElementsAreArray({StepProgress{5, 0, L""}}));
    EXPECT_TRUE(fs::is_empty(m_installDir));
    EXPECT_TRUE(g_MachineId.empty());
}

}  // namespace
