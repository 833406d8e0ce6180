#pragma once

// What the end-to-end tests of the installer package share: the package made
// and unpacked as a user gets it, the installer driven through its pages on a
// virtual display, accounts with sandboxed homes, and what an installation
// leaves behind.
#include "DesktopSession.h"
#include "SetupPackageScript.h"
#include "TempDir.h"

#include "Profile.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

inline constexpr auto kWindowDeadline = std::chrono::seconds(30);
inline constexpr auto kInstallDeadline = std::chrono::seconds(40);
inline constexpr char kInstalledVersion[] = "1.0.0.5";
inline constexpr char kUpdateVersion[] = "1.0.0.6";
inline constexpr char kSetupTitle[] = "Pictavo安装程序";
inline constexpr char kConverterTitle[] = "Pictavo";
inline constexpr uid_t kOrdinaryAccount = 65534;  // nobody, nogroup

struct Point {
    int x, y;
};
struct Box {
    int left, top, right, bottom;
};
// Client points of the installer's 640 x 400 window (its welcome page not extended).
inline constexpr Point kInstallButton{320, 297};  // "立即安装", and "安装完成" on the finish page
inline constexpr Point kLicenceButton{120, 342};
inline constexpr Point kBackButton{320, 328};
inline constexpr Point kCloseButton{620, 20};
inline constexpr Box kAgreementRow{20, 328, 620, 356};  // the agreement and the custom installation: welcome only
inline constexpr Box kMainButton{220, 274, 420, 320};
inline constexpr Box kLicenceText{20, 60, 620, 300};
inline constexpr Box kBannerStrip{2, 60, 12, 250};  // left of every text of the banner
// The converter's close button, from its 1000 x 640 layout.
inline constexpr Point kConverterClose{976, 25};

inline constexpr wchar_t kProductKey[] = L"SOFTWARE\\Pictavo";
inline constexpr wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pictavo";

size_t ColoursIn(const duikit::CPixelImage& shot, Box box);
// The installer's pages, told apart by what they show.
bool ShowsWelcome(const duikit::CPixelImage& shot);
bool ShowsLicence(const duikit::CPixelImage& shot);
bool ShowsFinish(const duikit::CPixelImage& shot);
bool ShowsSomething(const duikit::CPixelImage& shot);
// Where a picture the tests keep goes.
std::filesystem::path Artifact(const std::string& name);

// Processes running the program at path, found by their executable.
std::vector<pid_t> ProcessesOf(const std::filesystem::path& program);
std::string CommandLineOf(pid_t pid);
void EndProcessesOf(const std::filesystem::path& program);

// A value of a key in the key store under root, or empty when it is missing.
std::string KeyStoreValue(const std::filesystem::path& root, const std::wstring& key, const std::wstring& name);

void GiveToOrdinaryAccount(const std::filesystem::path& path);
// Lets other accounts pass through every folder from path up to the sandbox
// root (the parent of TMPDIR, which the shared test main made private).
void LetOtherAccountsPass(const std::filesystem::path& path);
// argv, run as the ordinary account.
std::vector<std::string> AsOrdinaryAccount(std::vector<std::string> argv);

// An account's sandboxed home: HOME, the XDG folders, a runtime folder,
// TMPDIR and a key-store root, owned by the account.
struct AccountHome {
    std::filesystem::path home;
    std::map<std::string, std::string> environment;

    std::filesystem::path Registry() const { return home / "registry"; }
    std::filesystem::path DataHome() const { return home / ".local/share"; }
    std::filesystem::path ConfigHome() const { return home / ".config"; }
};

// Makes the folders of the home, owned by owner when one is given.
AccountHome MakeAccountHome(const std::filesystem::path& home, std::optional<uid_t> owner);

// What the converter and the updater logged, for a failure's message.
std::string Logs(const std::filesystem::path& folder, const AccountHome& user);

class InstallerE2ETest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_desktop.Started()) << "Xvfb did not start";
        chmod(m_root.path().c_str(), 0755);
        LetOtherAccountsPass(m_root.path());
        WriteThrowawayKey(m_keyFile);
    }

    void TearDown() override
    {
        for (const std::filesystem::path& program : m_programsToEnd)
            EndProcessesOf(program);
    }

    // Makes the package and unpacks its archive into a folder of the user's,
    // as the user (by the account's hands when one is given).
    std::filesystem::path DownloadAndUnpack(const std::filesystem::path& downloads, bool asOrdinaryUser)
    {
        const SetupPackageRun run =
            MakeSetupPackage(m_keyFile, kInstalledVersion, m_root / "release build", m_root / "package.out");
        EXPECT_EQ(run.exitCode, 0) << "the package script failed";
        std::filesystem::create_directories(downloads);
        if (asOrdinaryUser)
            GiveToOrdinaryAccount(downloads);
        std::vector<std::string> unpack{"/usr/bin/tar", "-xzf", run.archive.string(), "-C", downloads.string()};
        if (asOrdinaryUser)
            unpack = AsOrdinaryAccount(unpack);
        ChildProcess tar(unpack, {}, m_root / "tar.out");
        EXPECT_EQ(tar.WaitForExit(std::chrono::seconds(60)), 0);
        return downloads / run.folder.filename();
    }

    // Clicks through the installer from its welcome page to its finish page,
    // keeping a picture of each page as prefix + "-<n>-<page>.png".
    std::string InstallThroughTheWindow(const std::string& prefix)
    {
        const std::string window = m_desktop.WaitForWindow(kSetupTitle, kWindowDeadline);
        if (window.empty()) {
            ADD_FAILURE() << "no installer window within the deadline";
            return {};
        }
        EXPECT_TRUE(m_desktop.WaitForShot(window, Artifact(prefix + "-1-welcome.png"), ShowsWelcome, kWindowDeadline));
        m_desktop.ClickAt(window, kLicenceButton.x, kLicenceButton.y);
        EXPECT_TRUE(m_desktop.WaitForShot(window, Artifact(prefix + "-2-licence.png"), ShowsLicence, kWindowDeadline));
        m_desktop.ClickAt(window, kBackButton.x, kBackButton.y);
        EXPECT_TRUE(m_desktop.WaitForShot(window, m_root / "welcome-again.png", ShowsWelcome, kWindowDeadline));

        m_desktop.ClickAt(window, kInstallButton.x, kInstallButton.y);
        // The progress page may pass faster than a picture is taken: the first
        // picture of it is kept when one is caught, and not required.
        bool progressKept = false;
        const bool finished = m_desktop.WaitForShot(
            window, Artifact(prefix + "-4-finish.png"),
            [&](const duikit::CPixelImage& shot) {
                if (ShowsFinish(shot))
                    return true;
                if (!progressKept && !ShowsWelcome(shot) && ShowsSomething(shot))
                    progressKept = shot.SavePng(Artifact(prefix + "-3-progress.png").string());
                return false;
            },
            kInstallDeadline);
        EXPECT_TRUE(finished) << "no finish page within the deadline";
        return finished ? window : std::string();
    }

    // The installation, as the installer leaves it under folder.
    void ExpectInstalledProgram(const std::filesystem::path& folder)
    {
        for (const std::string& file : PayloadFiles())
            EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << file;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / "icon.ico"));
        EXPECT_FALSE(std::filesystem::exists(folder / "Setup.exe"));
        EXPECT_EQ(std::filesystem::status(folder / "Pictavo.exe").permissions() & std::filesystem::perms::owner_exec,
                  std::filesystem::perms::owner_exec);
        EXPECT_FALSE(
            platform::ReadProfileString(L"MACHINE", L"MachineId", L"", 128, (folder / "config.ini").wstring()).empty());
    }

    void ExpectKeyStoreRecords(const std::filesystem::path& registry, const std::filesystem::path& folder,
                               const std::string& channel)
    {
        EXPECT_EQ(KeyStoreValue(registry, kProductKey, L"version_str"), kInstalledVersion);
        EXPECT_EQ(KeyStoreValue(registry, kProductKey, L"channel"), channel);
        EXPECT_EQ(KeyStoreValue(registry, kProductKey, L"installDir"), folder.string());
        EXPECT_EQ(KeyStoreValue(registry, kProductKey, L"appname"), "Pictavo");
        EXPECT_EQ(KeyStoreValue(registry, kProductKey, L"MachineId"),
                  platform::WideToUtf8(platform::ReadProfileString(L"MACHINE", L"MachineId", L"", 128,
                                                                   (folder / "config.ini").wstring())));
        EXPECT_EQ(KeyStoreValue(registry, kUninstallKey, L"DisplayName"), "Pictavo");
        EXPECT_EQ(KeyStoreValue(registry, kUninstallKey, L"DisplayVersion"), kInstalledVersion);
        EXPECT_EQ(KeyStoreValue(registry, kUninstallKey, L"UninstallString"), (folder / "Uninst.exe").string());
        EXPECT_EQ(KeyStoreValue(registry, kUninstallKey, L"DisplayIcon"), (folder / "icon.ico").string());
    }

    // The desktop's and the menu's entries, valid by the desktop's own checker
    // and starting the installed converter.
    void ExpectDesktopEntries(const std::vector<std::filesystem::path>& entries, const std::filesystem::path& folder)
    {
        for (const std::filesystem::path& entry : entries) {
            SCOPED_TRACE(entry);
            ASSERT_TRUE(std::filesystem::is_regular_file(entry));
            ChildProcess validate({"/usr/bin/desktop-file-validate", entry.string()}, {}, m_root / "validate.out");
            EXPECT_EQ(validate.WaitForExit(std::chrono::seconds(15)), 0) << validate.Output();
            const std::string text = ReadTextFile(entry);
            const std::filesystem::path program =
                entry.filename().string().rfind("卸载", 0) == 0 ? "Uninst.exe" : "Pictavo.exe";
            EXPECT_NE(text.find("\nExec=\"" + (folder / program).string() + "\"\n"), std::string::npos) << text;
        }
    }

    // The service addresses of the installed converter point at a closed
    // port of this machine, so nothing leaves it.
    void KeepTheConverterOffline(const std::filesystem::path& folder)
    {
        std::ofstream(folder / "config.ini", std::ios::app) << "[CONFIG]\nservice_host=127.0.0.1:9\n";
    }

    duikit::CPixelImage ConverterShot(const std::string& window, const std::string& name)
    {
        duikit::CPixelImage shown;
        EXPECT_TRUE(m_desktop.WaitForShot(
            window, Artifact(name),
            [&](const duikit::CPixelImage& shot) {
                shown = shot;
                return shot.width >= 1000 && shot.height >= 640 && ShowsSomething(shot);
            },
            kWindowDeadline))
            << "the converter's window shows nothing";
        return shown;
    }

    TempDir m_root;
    DesktopSession m_desktop{m_root.path()};
    std::filesystem::path m_keyFile = m_root / "release-key.pem";
    std::vector<std::filesystem::path> m_programsToEnd;
};
