// The installer package as a user meets it, on a virtual display: made by the
// build's script (signed with a key of the test's), unpacked from its archive
// as the user, started with install.sh and clicked through; then the installed
// converter, and an update of the installation signed with the same key.
#include "InstallerE2EFixture.h"
#include "UpdateFixtures.h"

#include "TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST_F(InstallerE2ETest, AUserInstallsIntoTheirDataFolderStartsTheConverterAndAcceptsASignedUpdate)
{
    const AccountHome user = MakeAccountHome(m_root / "home", kOrdinaryAccount);
    std::map<std::string, std::string> environment = user.environment;
    environment.merge(m_desktop.Environment());
    const fs::path folder = user.DataHome() / "Pictavo";
    m_programsToEnd = {folder / "Pictavo.exe", folder / "Update.exe"};
    const fs::path package = DownloadAndUnpack(user.home / "Downloads [Pictavo] (1)", true);

    ChildProcess setup(AsOrdinaryAccount({"/bin/sh", (package / "install.sh").string()}), environment,
                       m_root / "setup.out");
    const std::string window = InstallThroughTheWindow("installer-user");
    ASSERT_FALSE(window.empty());

    ExpectInstalledProgram(folder);
    // The installer may not look at the test that started it: no channel from its name.
    ExpectKeyStoreRecords(user.Registry(), folder, "guanwan");
    const fs::path menu = user.DataHome() / "applications/Pictavo";
    ExpectDesktopEntries(
        {user.home / "Desktop/Pictavo.desktop", menu / "Pictavo.desktop", menu / "卸载 Pictavo.desktop"}, folder);
    KeepTheConverterOffline(folder);

    m_desktop.ClickAt(window, kInstallButton.x, kInstallButton.y);
    EXPECT_EQ(setup.WaitForExit(kWindowDeadline), 0) << "the installer stayed after 安装完成";
    std::string converter = m_desktop.WaitForWindow(kConverterTitle, kWindowDeadline);
    ASSERT_FALSE(converter.empty()) << "the installed converter did not show its window";
    ConverterShot(converter, "installer-user-5-converter.png");
    ASSERT_EQ(ProcessesOf(folder / "Pictavo.exe").size(), 1u);

    // An update signed with the package's key, waiting as the converter's
    // download leaves it, is taken at the converter's next start.
    m_desktop.ClickAt(converter, kConverterClose.x, kConverterClose.y);
    ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(folder / "Pictavo.exe").empty(); }, kWindowDeadline));
    const fs::path release = m_root / "release";
    fs::copy(package / "VelaInstaller", release, fs::copy_options::recursive);
    WriteTextFile(release / "whats-new.txt", kUpdateVersion);
    fs::create_directories(PackageFolder(folder));
    ChildProcess packer({PICTAVO_PACK_TOOL, "--key", m_keyFile.string(), "--version", kUpdateVersion, "--output",
                         PackageFile(folder).string(), release.string()},
                        {}, m_root / "pack.out");
    ASSERT_EQ(packer.WaitForExit(60s), 0);
    WriteDescription(folder, "6", kUpdateVersion);
    GiveToOrdinaryAccount(PackageFolder(folder));

    ChildProcess again(AsOrdinaryAccount({(folder / "Pictavo.exe").string()}), environment, m_root / "again.out");
    // The updater ends the converter that started it, if it has not ended yet.
    EXPECT_NE(again.WaitForExit(kWindowDeadline), -1) << "the converter did not hand over to the updater";
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::vector<pid_t> running = ProcessesOf(folder / "Pictavo.exe");
            return running.size() == 1 && CommandLineOf(running.front()).ends_with(" -run update ");
        },
        60s))
        << "the converter was not started again after the update\n"
        << Logs(folder, user);
    EXPECT_EQ(KeyStoreValue(user.Registry(), kProductKey, L"version_str"), kUpdateVersion);
    EXPECT_EQ(ReadTextFile(folder / "whats-new.txt"), kUpdateVersion);
    EXPECT_FALSE(fs::exists(PackageFolder(folder)));
    converter = m_desktop.WaitForWindow(kConverterTitle, kWindowDeadline);
    ASSERT_FALSE(converter.empty()) << "the updated converter shows no window";
    ConverterShot(converter, "installer-user-6-updated-converter.png");
}

}  // namespace
