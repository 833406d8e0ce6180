// The uninstaller as a user meets it, on a virtual display: the package
// installed through its window by an ordinary account, the installed
// converter running; then the installed Uninst.exe clicked through to its
// final page. Once it is closed there, the installation is gone - programs,
// the uninstaller itself, desktop entries, records and the script that
// removed the rest - and what the user made with it stays.
#include "InstallerE2EFixture.h"

#include "TextEncoding.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kUninstallerTitle[] = "Pictavo卸载程序";
constexpr auto kUninstallDeadline = 30s;
// What the user waits for after "卸载完成" at most.
constexpr auto kRemovalDeadline = 10s;
constexpr int kClickAttempts = 3;
constexpr auto kClickLanded = 5s;

// Client points of the uninstaller's 640 x 400 window, beside the buttons' texts.
constexpr Point kUninstallButton{210, 329};  // "直接卸载" on the farewell page
constexpr Point kDoneButton{320, 323};       // "卸载完成" on the final page
constexpr Point kLeftOfDone{240, 320};       // inside "卸载完成", inside "直接卸载" on the farewell page
constexpr Point kRightOfDone{500, 320};      // inside "再试试看" on the farewell page only
constexpr Box kProgressBar{60, 312, 580, 324};

bool IsOrange(const duikit::CPixelImage& shot, Point at)
{
    const std::uint32_t rgb = shot.At(at.x, at.y);
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 0xE0 && g > 0x70 && g < 0xB0 && b < 0x70;
}
bool Fits(const duikit::CPixelImage& shot)
{
    return shot.width >= 640 && shot.height >= 400;
}
// The primary button is "再试试看" on the right; "直接卸载" on the left is white.
bool ShowsFarewell(const duikit::CPixelImage& shot)
{
    return Fits(shot) && IsOrange(shot, kRightOfDone) && !IsOrange(shot, kLeftOfDone);
}
bool ShowsFinal(const duikit::CPixelImage& shot)
{
    return Fits(shot) && IsOrange(shot, kLeftOfDone) && !IsOrange(shot, kRightOfDone);
}
bool ShowsProgress(const duikit::CPixelImage& shot)
{
    return Fits(shot) && !IsOrange(shot, kLeftOfDone) && !IsOrange(shot, kRightOfDone) &&
           ColoursIn(shot, kProgressBar) > 1;
}

// Other tests on the machine end programs of the product by name (a signal 9
// here, exit code 137): worth saying when a page never came.
std::string Ended(ChildProcess& program)
{
    const int exitCode = program.WaitForExit(0s);
    return exitCode == -1 ? std::string() : "; the uninstaller had ended with " + std::to_string(exitCode);
}

class UninstallE2ETest : public InstallerE2ETest {};

TEST_F(UninstallE2ETest, AUserUninstallsFromTheFinalPageAndOnlyTheirOwnFilesStay)
{
    const AccountHome user = MakeAccountHome(m_root / "home", kOrdinaryUid);
    std::map<std::string, std::string> environment = user.environment;
    environment.merge(m_desktop.Environment());
    const fs::path folder = user.DataHome() / "Pictavo";
    m_programsToEnd = {folder / "Pictavo.exe", folder / "Update.exe", folder / "Uninst.exe"};
    const fs::path package = DownloadAndUnpack(user.home / "Downloads", true);
    ChildProcess setup(AsOrdinaryAccount({"/bin/sh", (package / "install.sh").string()}), environment,
                       m_root / "setup.out");
    const std::string installer = InstallThroughTheWindow("uninstaller-0-install");
    ASSERT_FALSE(installer.empty());
    KeepTheConverterOffline(folder);
    m_desktop.ClickAt(installer, kInstallButton.x, kInstallButton.y);
    ASSERT_EQ(setup.WaitForExit(kWindowDeadline), 0);
    ASSERT_FALSE(m_desktop.WaitForWindow(kConverterTitle, kWindowDeadline).empty()) << "the converter did not start";

    // What the user made with the program lies in their documents, where the converter puts it.
    const fs::path converted = user.home / "Documents/Pictavo/holiday.png";
    fs::create_directories(converted.parent_path());
    WriteTextFile(converted, "a converted photo");
    GiveToOrdinaryAccount(user.home / "Documents");
    GiveToOrdinaryAccount(converted.parent_path());
    GiveToOrdinaryAccount(converted);

    ChildProcess uninstaller(AsOrdinaryAccount({(folder / "Uninst.exe").string()}), environment, m_root / "uninst.out");
    const std::string window = m_desktop.WaitForWindow(kUninstallerTitle, kWindowDeadline);
    ASSERT_FALSE(window.empty()) << "no uninstaller window within the deadline";
    ASSERT_TRUE(m_desktop.WaitForShot(window, Artifact("uninstaller-1-farewell.png"), ShowsFarewell, kWindowDeadline));

    // A click that comes before the window takes input is lost: the page tells whether it landed.
    bool progressKept = false;
    const auto keepProgress = [&](const duikit::CPixelImage& shot) {
        if (!progressKept && ShowsProgress(shot))
            progressKept = shot.SavePng(Artifact("uninstaller-2-progress.png").string());
    };
    bool left = false;
    for (int attempt = 0; attempt < kClickAttempts && !left; ++attempt) {
        m_desktop.ClickAt(window, kUninstallButton.x, kUninstallButton.y);
        left = m_desktop.WaitForShot(
            window, m_root / "after-click.png",
            [&](const duikit::CPixelImage& shot) {
                keepProgress(shot);
                return Fits(shot) && !ShowsFarewell(shot);
            },
            kClickLanded);
    }
    ASSERT_TRUE(left) << "直接卸载 did not start the uninstallation" << Ended(uninstaller);
    // The progress page lasts about two seconds: its first picture is kept when one is caught.
    const bool finished = m_desktop.WaitForShot(
        window, Artifact("uninstaller-3-final.png"),
        [&](const duikit::CPixelImage& shot) {
            keepProgress(shot);
            return ShowsFinal(shot);
        },
        kUninstallDeadline);
    ASSERT_TRUE(finished) << "no final page within the deadline" << Ended(uninstaller);
    EXPECT_TRUE(ProcessesOf(folder / "Pictavo.exe").empty()) << "the running converter was ended";

    int exitCode = -1;
    for (int attempt = 0; attempt < kClickAttempts && exitCode == -1; ++attempt) {
        m_desktop.ClickAt(window, kDoneButton.x, kDoneButton.y);
        exitCode = uninstaller.WaitForExit(kClickLanded);
    }
    EXPECT_EQ(exitCode, 0) << "卸载完成 did not end the uninstaller";
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(folder); }, kRemovalDeadline)) << "the installation folder stayed:\n"
                                                                                  << Logs(folder, user);

    const fs::path script = fs::path(user.environment.at("XDG_RUNTIME_DIR")) / "pictavo/_uninstall_acc.sh";
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(script); }, kRemovalDeadline)) << "the script did not delete itself";
    for (const fs::path& entry : {user.home / "Desktop/Pictavo.desktop", user.DataHome() / "applications/Pictavo"})
        EXPECT_FALSE(fs::exists(entry)) << entry;
    EXPECT_EQ(KeyStoreValue(user.Registry(), kProductKey, L"installDir"), "");
    EXPECT_EQ(KeyStoreValue(user.Registry(), kUninstallKey, L"UninstallString"), "");
    EXPECT_EQ(ReadTextFile(converted), "a converted photo");
}

}  // namespace
