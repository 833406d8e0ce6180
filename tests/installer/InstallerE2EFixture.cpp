/*
 * Gives the end-to-end tests their eyes and hands outside the installer's process. Pages are
 * recognised by counting colours in fixed areas of a screenshot, processes are found through
 * /proc, and key-store values are read by pointing an environment variable at another root for a
 * moment. The account helpers prepare folders, ownership and command lines so that a program can
 * run under a different user id within the sandbox.
 */
#include "InstallerE2EFixture.h"

#include "CRegSettings.h"
#include "Registry.h"
#include "TextEncoding.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace fs = std::filesystem;

size_t ColoursIn(const duikit::CPixelImage& shot, Box box)
{
    // The right and bottom edges are exclusive and clipped to the picture, so a box wholly beyond
    // it counts 0 colours. The mask drops the top byte, leaving pixels that differ only there
    // equal.
    std::set<std::uint32_t> colours;
    for (int y = box.top; y < std::min(box.bottom, shot.height); ++y)
        for (int x = box.left; x < std::min(box.right, shot.width); ++x)
            colours.insert(shot.At(x, y) & 0xFFFFFF);
    return colours.size();
}
// The licence page is white where the others show the banner picture.
bool ShowsBanner(const duikit::CPixelImage& shot)
{
    // One colour alone is not enough to rule the banner out: a plain blue strip still counts as
    // banner, a plain white one does not.
    return ColoursIn(shot, kBannerStrip) > 1 || (shot.At(kBannerStrip.left, kBannerStrip.top) & 0xFFFFFF) != 0xFFFFFF;
}
bool ShowsWelcome(const duikit::CPixelImage& shot)
{
    return ShowsBanner(shot) && ColoursIn(shot, kAgreementRow) > 3 && ColoursIn(shot, kMainButton) > 10;
}
bool ShowsLicence(const duikit::CPixelImage& shot)
{
    return !ShowsBanner(shot) && ColoursIn(shot, kLicenceText) > 10;
}
bool ShowsFinish(const duikit::CPixelImage& shot)
{
    // Exactly one colour means the agreement row is blank. Welcome needs more than 3 there, so a
    // picture still showing the welcome page cannot pass as the finish page.
    return ColoursIn(shot, kAgreementRow) == 1 && ColoursIn(shot, kMainButton) > 10;
}
bool ShowsSomething(const duikit::CPixelImage& shot)
{
    return ColoursIn(shot, Box{0, 0, shot.width, shot.height}) > 20;
}

fs::path Artifact(const std::string& name)
{
    return fs::path(PICTAVO_ARTIFACT_DIR) / name;
}

std::vector<pid_t> ProcessesOf(const fs::path& program)
{
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code error;
        // A process may exit during the scan, or its link may be unreadable; the error overload
        // then yields an empty path instead of throwing. The kernel reports the resolved path, so
        // program must be absolute and free of symbolic links.
        if (fs::read_symlink(entry.path() / "exe", error) == program)
            found.push_back(std::stoi(name));
    }
    return found;
}

std::string CommandLineOf(pid_t pid)
{
    std::string line = ReadTextFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(line.begin(), line.end(), '\0', ' ');
    return line;
}

void EndProcessesOf(const fs::path& program)
{
    for (const pid_t pid : ProcessesOf(program))
        kill(pid, SIGKILL);
}

std::string KeyStoreValue(const fs::path& root, const std::wstring& key, const std::wstring& name)
{
    const char* old = std::getenv("PICTAVO_REGISTRY_DIR");
    // Copied because the setenv below may invalidate the pointer getenv returned.
    const std::string previous = old ? old : "";
    setenv("PICTAVO_REGISTRY_DIR", root.c_str(), 1);
    CRegSettings reg;
    std::vector<wchar_t> buffer(1024, L'\0');
    // The size is passed in bytes, 1024 * 4 = 4096 with Linux's wchar_t. The buffer starts zeroed,
    // so a key that does not open reads as an empty string.
    if (reg.Open(platform::HKEY_LOCAL_MACHINE, key, false, false))
        reg.ReadString(name, buffer.data(), static_cast<platform::DWORD>(buffer.size() * sizeof(wchar_t)));
    setenv("PICTAVO_REGISTRY_DIR", previous.c_str(), 1);
    return platform::WideToUtf8(buffer.data());
}

void GiveToOrdinaryAccount(const fs::path& path)
{
    ASSERT_EQ(lchown(path.c_str(), kOrdinaryAccount, kOrdinaryAccount), 0) << path;
    // Links are neither followed nor walked: lchown changes the link itself, and a link to a
    // folder ends here.
    if (!fs::is_directory(fs::symlink_status(path)))
        return;
    for (const auto& entry : fs::recursive_directory_iterator(path))
        ASSERT_EQ(lchown(entry.path().c_str(), kOrdinaryAccount, kOrdinaryAccount), 0) << entry.path();
}

void LetOtherAccountsPass(const fs::path& path)
{
    const fs::path sandbox = fs::path(std::getenv("TMPDIR")).parent_path();
    for (fs::path level = path;; level = level.parent_path()) {
        struct stat info {};
        // Adds only the execute bits for group and others, so 0700 becomes 0711: folders can be
        // crossed but not listed. lstat keeps links out, since chmod would change their targets.
        if (lstat(level.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            chmod(level.c_str(), (info.st_mode & 07777) | 0011);
        if (level == sandbox || level == level.parent_path())
            break;
    }
}

AccountHome MakeAccountHome(const fs::path& home, std::optional<uid_t> owner)
{
    AccountHome account{home, {}};
    // Parents come before their children, so .local gets its own mode and owner rather than being
    // created in passing by .local/share.
    for (const char* sub :
         {"", ".config", ".local", ".local/share", ".local/state", ".cache", "runtime", "tmp", "registry", "Desktop"}) {
        const fs::path folder = *sub ? home / sub : home;
        fs::create_directories(folder);
        chmod(folder.c_str(), 0700);
        if (owner && chown(folder.c_str(), *owner, *owner) != 0)
            ADD_FAILURE() << "cannot give " << folder << " away";
    }
    LetOtherAccountsPass(home.parent_path());
    account.environment = {{"HOME", home.string()},
                           {"XDG_CONFIG_HOME", (home / ".config").string()},
                           {"XDG_DATA_HOME", (home / ".local/share").string()},
                           {"XDG_STATE_HOME", (home / ".local/state").string()},
                           {"XDG_CACHE_HOME", (home / ".cache").string()},
                           {"XDG_RUNTIME_DIR", (home / "runtime").string()},
                           {"TMPDIR", (home / "tmp").string()},
                           {"PICTAVO_REGISTRY_DIR", account.Registry().string()}};
    return account;
}

std::string Logs(const fs::path& folder, const AccountHome& user)
{
    std::string logs;
    std::error_code error;
    // A missing log folder sets the error code and gives an empty iteration, so the update log is
    // still reported.
    for (const auto& entry : fs::directory_iterator(folder / "log", error))
        logs += "--- " + entry.path().string() + "\n" + ReadTextFile(entry.path());
    const fs::path updateLog = user.environment.at("XDG_RUNTIME_DIR") + "/pictavo/Pictavo/update.log";
    return logs + "--- " + updateLog.string() + "\n" + ReadTextFile(updateLog);
}

std::vector<std::string> AsOrdinaryAccount(std::vector<std::string> argv)
{
    const std::string id = std::to_string(kOrdinaryAccount);
    // Without --clear-groups the program would keep the supplementary groups of the calling
    // account.
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid", id, "--regid", id, "--clear-groups"});
    return argv;
}
