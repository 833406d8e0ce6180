// The machine-wide installation: root installs the package into /opt, and
// an ordinary account runs the converter from there, keeping its own settings.
#include "InstallerE2EFixture.h"

#include "Profile.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The machine-wide installation runs in a mount namespace of its own, where
// /opt and the system's menu folder are empty memory file systems: nothing of
// it reaches the real system. The outer test makes the namespace; the inner
// one, started in it, does the work.
constexpr char kOuterNamespace[] = "PICTAVO_TEST_OUTER_MOUNT_NAMESPACE";

std::string MountNamespace()
{
    std::error_code error;
    return fs::read_symlink("/proc/self/ns/mnt", error).string();
}

TEST(MachineWideInstallerE2ETest, RootInstallsIntoOptAndAnOrdinaryUserRunsTheConverterFromThere)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root installs into /opt";
    const TempDir root;
    // The inner test's sandbox lies inside this one; its accounts must reach it.
    OpenPathToOtherUsers(root.path());
    ChildProcess probe({"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/true"}, {}, root / "probe.out");
    if (probe.WaitForExit(10s) != 0)
        GTEST_SKIP() << "unshare refuses a private mount namespace here";
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    ChildProcess inner({"/usr/bin/unshare", "-m", "--propagation", "private", self.string(),
                        "--gtest_filter=MachineWideInstallE2ETest.*"},
                       {{kOuterNamespace, MountNamespace()}}, root / "inner.out");
    const int exitCode = inner.WaitForExit(150s);
    const std::string output = inner.Output();
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << "the inner test did not run";
}

class MachineWideInstallE2ETest : public InstallerE2ETest {
protected:
    void SetUp() override
    {
        const char* outer = std::getenv(kOuterNamespace);
        if (!outer || MountNamespace().empty() || MountNamespace() == outer)
            GTEST_SKIP() << "runs only inside the mount namespace its outer test makes";
        // Our own namespace: these cover the real folders only here, so the
        // system's menu folder is the one to fill.
        unsetenv("PICTAVO_SYSTEM_APPLICATIONS_DIR");
        for (const char* folder : {"/opt", "/usr/local/share"})
            ASSERT_EQ(mount("tmpfs", folder, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755"), 0)
                << folder << ": " << std::strerror(errno);
        InstallerE2ETest::SetUp();
    }
};

TEST_F(MachineWideInstallE2ETest, InstallsAndRuns)
{
    const fs::path folder = "/opt/Pictavo";
    m_programsToEnd = {folder / "Pictavo.exe"};
    // Root's own key store stands for the machine-wide one.
    const AccountHome admin = MakeAccountHome(m_root / "root-home", std::nullopt);
    std::map<std::string, std::string> environment = admin.environment;
    environment.merge(m_desktop.Environment());
    const fs::path package = DownloadAndUnpack(admin.home / "Downloads", false);

    ChildProcess setup({"/bin/sh", (package / "install.sh").string()}, environment, m_root / "setup.out");
    const std::string window = InstallThroughTheWindow("installer-root");
    ASSERT_FALSE(window.empty());
    m_desktop.ClickAt(window, kCloseButton.x, kCloseButton.y);
    EXPECT_EQ(setup.WaitForExit(kWindowDeadline), 0) << "the installer stayed after its close button";

    ExpectInstalledProgram(folder);
    // Started by this test's program, installer_package_e2e_tests: the channel follows the first "_".
    ExpectKeyStoreRecords(admin.Registry(), folder, "package_e2e_tests");
    const fs::path menu = "/usr/local/share/applications/Pictavo";
    ExpectDesktopEntries(
        {admin.home / "Desktop/Pictavo.desktop", menu / "Pictavo.desktop", menu / "卸载 Pictavo.desktop"}, folder);
    KeepTheConverterOffline(folder);
    const std::string installedConfig = ReadTextFile(folder / "config.ini");

    const AccountHome user = MakeAccountHome(m_root / "user-home", kOrdinaryUid);
    environment = user.environment;
    environment["PICTAVO_MACHINE_REGISTRY_DIR"] = admin.Registry().string();
    environment.merge(m_desktop.Environment());
    chmod(admin.Registry().c_str(), 0755);
    OpenPathToOtherUsers(admin.Registry());
    ChildProcess converter(AsOrdinaryAccount({(folder / "Pictavo.exe").string()}), environment,
                           m_root / "converter.out");
    const std::string converterWindow = m_desktop.WaitForWindow(kConverterTitle, kWindowDeadline);
    ASSERT_FALSE(converterWindow.empty()) << "the converter shows no window to the user";
    ConverterShot(converterWindow, "installer-root-5-converter-as-user.png");

    // Its first start marks the install report as sent: in the user's copy.
    const fs::path userConfig = user.ConfigHome() / "Pictavo/config.ini";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return fs::exists(userConfig) && platform::ReadProfileString(L"Config", L"install_stattistics", L"", 16,
                                                                         userConfig.wstring()) == L"0";
        },
        kWindowDeadline))
        << "the converter's start-up writes did not reach " << userConfig;
    EXPECT_EQ(platform::ReadProfileString(L"MACHINE", L"MachineId", L"", 128, userConfig.wstring()),
              platform::ReadProfileString(L"MACHINE", L"MachineId", L"", 128, (folder / "config.ini").wstring()));
    m_desktop.ClickAt(converterWindow, kConverterClose.x, kConverterClose.y);
    EXPECT_EQ(converter.WaitForExit(kWindowDeadline), 0);
    EXPECT_EQ(ReadTextFile(folder / "config.ini"), installedConfig) << "the installed config.ini changed";
    // Its log, too, is the user's own.
    const fs::path userLogs = user.environment.at("XDG_RUNTIME_DIR") + "/pictavo/Pictavo/log";
    std::string userLog;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(userLogs, error))
        userLog += ReadTextFile(entry.path());
    EXPECT_NE(userLog.find("程序已退出"), std::string::npos) << "no converter log in " << userLogs;
    EXPECT_FALSE(fs::exists(folder / "log")) << "the converter tried to log beside the program";
    EXPECT_TRUE(KeyStoreValue(user.Registry(), kProductKey, L"version_str").empty())
        << "the machine-wide records were copied into the user's key store";
}

}  // namespace
