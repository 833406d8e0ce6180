/*
 * Runs the uninstallation engine on installations laid out in a temporary folder, without a
 * window, and compares what is left on disk, in the key store and among the firewall rules.
 * Install writes the files and the records the engine goes by, so it comes before any manager is
 * run. Removal has two stages: the engine's steps take what no running uninstaller holds, and a
 * shell script takes the rest once the given process has ended. File contents carry the ownership:
 * "installed " and "made " mark the installation's files, which is how the user's files are told
 * apart.
 */
#include "CUninstMgr.h"

#include "CFirewallSettings.h"
#include "CRegSettings.h"
#include "ConfigFile.h"
#include "InstallManifest.h"
#include "PrivatePlaces.h"
#include "Process.h"
#include "ProductKey.h"
#include "Shortcut.h"
#include "TextEncoding.h"
#include "UninstallEntry.h"

#include "TempDir.h"
#include "TreeSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::Utf8ToWide;
using platform::WideToUtf8;

constexpr auto kDeadline = std::chrono::seconds(20);

// What the installer leaves in the folder: the payload (with a folder of its
// own and the driver tool), and what the programs create there as they run.
const char* const kPayload[] = {"Pictavo.exe",    "Uninst.exe",       "Update.exe",
                                "icon.ico",       "libduikit.so",     "libwebview.so",
                                "pictavo-engine", "plugins/codec.so", "plugins/deep/filter.so"};
// None of these is listed in the manifest, so the engine has to know them by itself;
// ExpectInstallationGone checks them like the payload.
const char* const kProgramMade[] = {"config.ini",        "log/2026-12-18.log",        "Update/Update.zip",
                                    "Update/update.ini", "Update/staged/Pictavo.exe", "Pictavo.exe.dmp"};

struct Record {
    int step;
    std::wstring text;
    Clock::time_point at;
};

// Polls every 20 ms. The condition is tried before the clock is read, so one that already holds
// passes without any sleep.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = Clock::now() + kDeadline;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// lstat looks at the entry itself, so a link whose target is gone still counts as present;
// fs::exists would follow it and report nothing there.
bool Exists(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

class UninstallEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_root / "desktop");
        fs::create_directories(m_root / "applications");
        fs::create_directories(m_root / "outside");
        // The target for links planted by the tests: if this file changes or goes, something was
        // removed or written through a link.
        WriteTextFile(m_root / "outside/keep.txt", "not the installation's");
    }

    ShortcutFolders Folders() const
    {
        return {Utf8ToWide((m_root / "desktop").string()), Utf8ToWide((m_root / "applications").string())};
    }

    // Lays out an installation in folder and records it as the installer
    // does; withManifest false: one made before there was a manifest.
    void Install(const fs::path& folder, bool withManifest = true)
    {
        std::vector<std::string> payload;
        for (const char* file : kPayload) {
            fs::create_directories((folder / file).parent_path());
            WriteTextFile(folder / file, std::string("installed ") + file);
            payload.push_back(file);
        }
        for (const char* file : kProgramMade) {
            fs::create_directories((folder / file).parent_path());
            WriteTextFile(folder / file, std::string("made ") + file);
        }
        const std::wstring wideFolder = Utf8ToWide(folder.string());
        ASSERT_TRUE(WriteConfigMachineId(ConfigPathIn(wideFolder), L"0123456789abcdef0123456789abcdef"));
        // An installation without a manifest is laid out without plugins: ExpectInstallationGone
        // looks for every payload file, and no list would name those inside plugins.
        if (withManifest)
            ASSERT_EQ(WriteInstallManifest(wideFolder, WithParentFolders(payload)), 0);
        else
            fs::remove_all(folder / "plugins");
        ASSERT_TRUE(WriteProductRecord({L"1.0.0.7", L"guanwan", wideFolder, L"Pictavo"}));
        ASSERT_TRUE(WriteUninstallEntry(UninstallEntryFor(wideFolder, L"Pictavo", L"1.0.0.7", kDefaultServiceHost)));
    }

    // Runs the uninstallation and its script (which waits for a stand-in of
    // the uninstaller's process to end) to the end.
    void UninstallAndRunScript(CUninstMgr& manager, const fs::path& folder)
    {
        manager.SetFolder(Utf8ToWide(folder.string()));
        manager.SetShortcutFolders(Folders());
        // An empty list keeps the engine from ending programs of the same name that others run on
        // this machine.
        manager.SetProgramsToEnd({});
        manager.UnIntallSoftware();

        // Plays the uninstaller that the script waits for. Thirty seconds outlast the pause below,
        // so the process ends when it is terminated and not earlier.
        const platform::LaunchResult uninstaller = platform::StartProcess(L"/bin/sleep 30");
        ASSERT_TRUE(uninstaller.started());
        const fs::path script = WideToUtf8(SelfRemovalScriptPath());
        // A link planted in the script's place is replaced, never written through.
        fs::create_symlink(m_root / "outside/keep.txt", script);
        ASSERT_TRUE(manager.StartSelfRemovalAfter(uninstaller.pid));
        ASSERT_FALSE(fs::is_symlink(script));
        ASSERT_TRUE(Exists(script));
        // Nothing of the held files goes while the uninstaller still runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_TRUE(Exists(folder / "Uninst.exe"));
        platform::TerminateProcess(uninstaller.pid);
        ASSERT_TRUE(WaitUntil([&] { return !Exists(script); })) << "the script did not finish";
    }

    void ExpectInstallationGone(const fs::path& folder)
    {
        for (const char* file : kPayload)
            EXPECT_FALSE(Exists(folder / file)) << file;
        for (const char* file : kProgramMade)
            EXPECT_FALSE(Exists(folder / file)) << file;
        for (const char* made : {"log", "Update", "install.manifest", ".install.manifest.lock"})
            EXPECT_FALSE(Exists(folder / made)) << made;
    }

    TempDir m_root;
};

TEST_F(UninstallEngineTest, TakesDownEverythingTheInstallationSetUpReportingEachStep)
{
    const fs::path folder = m_root / "Pictavo";
    Install(folder);
    // The driver tool of this system's kind, which tells how it was called.
    const fs::path tool = folder / "driver/xp/x86/devcon.exe";
    fs::create_directories(tool.parent_path());
    // The tool writes its arguments beside itself. echo joins them with blanks and adds a line
    // break, so a call with remove and tap0901 leaves "remove tap0901\n" in called, as checked
    // below.
    WriteTextFile(tool, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/called\"\n");
    fs::permissions(tool, fs::perms::owner_all);

    ShortcutInfo info;
    info.name = L"Pictavo";
    info.target = Utf8ToWide((folder / "Pictavo.exe").string());
    info.uninstallerTarget = Utf8ToWide((folder / "Uninst.exe").string());
    ASSERT_TRUE(CreateShortcut(info, CSIDL_DESKTOP, Folders()));
    ASSERT_TRUE(CreateShortcut(info, CSIDL_COMMON_STARTMENU, Folders()));
    {
        CFirewallSettings firewall;
        ASSERT_TRUE(firewall.AddApplicationRule(info.target, L"Pictavo", info.target));
        // A second rule for a different program; the uninstallation has to remove both, though
        // only the first points into this installation.
        ASSERT_TRUE(firewall.AddApplicationRule(L"/opt/acce/service", L"acce_halden", L""));
    }

    // A running converter, under a name of this test's own: ending every
    // "Pictavo.exe" on a shared machine would end other people's.
    const std::string standInName = "Pictavo-" + std::to_string(getpid()) + ".exe";
    fs::copy_file("/bin/sleep", m_root / standInName);
    const platform::LaunchResult converter =
        platform::StartProcess(Utf8ToWide("\"" + (m_root / standInName).string() + "\" 60"));
    ASSERT_TRUE(converter.started());
    // A process just started may not be found under its name yet. Without this wait the engine
    // could look too early and leave it running.
    ASSERT_TRUE(WaitUntil([&] { return platform::FindProcessByExeName(Utf8ToWide(standInName)).has_value(); }));

    // Declared before the manager, so both outlive it: the callback uses them from the uninstall
    // thread, and the test reads them under the same lock.
    std::mutex lock;
    std::vector<Record> records;
    CUninstMgr manager([&](std::unique_ptr<StepProgress> record) {
        EXPECT_EQ(record->status, 0);
        std::lock_guard<std::mutex> hold(lock);
        records.push_back({record->step, record->text, Clock::now()});
    });
    manager.SetFolder(Utf8ToWide(folder.string()));
    manager.SetShortcutFolders(Folders());
    manager.SetProgramsToEnd({Utf8ToWide(standInName)});
    const auto started = Clock::now();
    ASSERT_TRUE(manager.BeginUnInstallThread());
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> hold(lock);
        return !records.empty() && records.back().step == 100;
    })) << "no record of step 100";

    const struct {
        int step;
        const wchar_t* text;
    } expected[] = {{5, L"开始卸载"},        {30, L"卸载驱动"}, {60, L"删除快捷方式"}, {70, L"移除防火墙"},
                    {80, L"删除注册表信息"}, {90, L"删除文件"}, {100, L"卸载完成"}};
    // Held to the end of the test, as the checks below read records directly; it is declared after
    // the manager and so released before the manager is destroyed.
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(records.size(), std::size(expected));
    // The first gap is measured from just before the thread began, so the seven records take at
    // least 7 x 300 ms, or 2.1 seconds, in all.
    auto previous = started;
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(records[i].step);
        EXPECT_EQ(records[i].step, expected[i].step);
        EXPECT_EQ(records[i].text, expected[i].text);
        EXPECT_GE(records[i].at - previous, std::chrono::milliseconds(300));
        previous = records[i].at;
    }

    EXPECT_TRUE(WaitUntil([&] { return platform::HasProcessEnded(converter.pid); })) << "the converter still runs";
    EXPECT_EQ(ReadTextFile(tool.parent_path() / "called"), "remove tap0901\n");
    EXPECT_FALSE(Exists(m_root / "desktop/Pictavo.desktop"));
    EXPECT_FALSE(Exists(m_root / "applications/Pictavo"));
    EXPECT_FALSE(CFirewallSettings().FindRule(L"Pictavo"));
    EXPECT_FALSE(CFirewallSettings().FindRule(L"acce_halden"));
    for (const wchar_t* key : {kProductKeyPath, kUninstallEntryPath})
        EXPECT_FALSE(CRegSettings().Open(platform::HKEY_LOCAL_MACHINE, key, false, false)) << WideToUtf8(key);

    // Before the script: the running uninstaller's files and the manifest stay.
    EXPECT_TRUE(Exists(folder / "Uninst.exe"));
    EXPECT_TRUE(Exists(folder / "libduikit.so"));
    EXPECT_TRUE(Exists(folder / "install.manifest"));
    EXPECT_FALSE(Exists(folder / "Pictavo.exe"));
    EXPECT_FALSE(Exists(folder / "Update"));
}

struct FolderCase {
    const char* name;
    std::string folderName;
    bool withManifest;
    bool withUserFiles;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* out)
{
    *out << c.name;
}

class UninstallKeepsUserFilesTest : public UninstallEngineTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(UninstallKeepsUserFilesTest, RemovesExactlyWhatTheInstallationOwns)
{
    const FolderCase& c = GetParam();
    const fs::path folder = m_root / c.folderName;
    Install(folder, c.withManifest);
    if (c.withUserFiles) {
        WriteTextFile(folder / "holiday photo.jpg", "the user's photo");
        fs::create_directories(folder / "converted");
        WriteTextFile(folder / "converted/a.png", "converted a");
        WriteTextFile(folder / "converted/b.jpg", "converted b");
        fs::create_directory_symlink(m_root / "outside", folder / "outside link");
        if (c.withManifest) {
            // Inside a folder of the payload, and one the manifest names only
            // through a link (a manifest entry "through/keep.txt").
            WriteTextFile(folder / "plugins/mine.txt", "the user's note");
            fs::create_directory_symlink(m_root / "outside", folder / "through");
            // The manifest now claims a path that really lies in outside; the comparison of
            // outside further down shows whether the removal followed the link.
            ASSERT_EQ(AddToInstallManifest(Utf8ToWide(folder.string()), {"through/keep.txt"}), 0);
        }
    }
    const auto outsideBefore = SnapshotTree(m_root / "outside");
    // What is left after dropping folders, the manifest, config.ini and files with the
    // installation's marks in their contents. A user file whose text held "made " would be missed
    // here and then be reported as a leftover.
    std::map<std::string, std::string> userFiles;
    for (const auto& [path, what] : SnapshotTree(folder))
        if (what.find("installed ") == std::string::npos && what.find("made ") == std::string::npos && what != "dir" &&
            path.find("manifest") == std::string::npos && path != "config.ini" &&
            path.find(".config.ini") == std::string::npos)
            userFiles[path] = what;

    CUninstMgr manager(nullptr);
    UninstallAndRunScript(manager, folder);

    ExpectInstallationGone(folder);
    EXPECT_EQ(SnapshotTree(m_root / "outside"), outsideBefore);
    EXPECT_EQ(manager.KeptForeignFiles(), c.withUserFiles);
    if (!c.withUserFiles) {
        EXPECT_FALSE(Exists(folder)) << "a clean installation's folder goes";
        return;
    }
    ASSERT_TRUE(fs::is_directory(folder));
    std::map<std::string, std::string> after = SnapshotTree(folder);
    // operator[] adds an empty entry for a file that is gone, so the comparison fails with its
    // path and the loop goes on. Erasing leaves only what no user file accounts for.
    for (const auto& [path, what] : userFiles) {
        EXPECT_EQ(after[path], what) << path;
        after.erase(path);
    }
    // What is left beside the user's files are the folders that hold them.
    for (const auto& [path, what] : after) {
        EXPECT_EQ(what, "dir") << path;
        // rfind with position 0 tests for a prefix. converted may stay because converted/a.png
        // begins with converted/, and plugins because of plugins/mine.txt; plugins/deep holds no
        // user file and has to go.
        EXPECT_TRUE(std::any_of(userFiles.begin(), userFiles.end(),
                                [&](const auto& file) { return file.first.rfind(path + "/", 0) == 0; }))
            << "an empty folder stays: " << path;
    }
}

// The odd folder names reach the shell script: each sign in them has to be taken literally, or the
// script would work on a wrong path. The first field becomes part of the test's name, so it has to
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Folders, UninstallKeepsUserFilesTest,
                         ::testing::Values(FolderCase{"CleanInstallation", "Pictavo", true, false},
                                           FolderCase{"UserFilesBesideTheInstallation", "Pictavo", true, true},
                                           FolderCase{"QuotesBlanksAndShellSigns", "it's a $HOME `id` \"folder\"", true,
                                                      true},
                                           FolderCase{"CleanWithQuotes", "O'Neil's  Pictavo", true, false},
                                           FolderCase{"InstalledBeforeManifests", "Pictavo", false, true},
                                           FolderCase{"CleanInstalledBeforeManifests", "Pictavo", false, false}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST_F(UninstallEngineTest, AnUninstallerOutsideTheRecordedInstallationRemovesNoFile)
{
    const fs::path installed = m_root / "Pictavo";
    Install(installed);
    // A copy of the installation's files elsewhere, its uninstaller started there.
    const fs::path stray = m_root / "Documents/Pictavo";
    fs::create_directories(stray.parent_path());
    // The copy brings the manifest and config.ini along, so the stray folder looks like an
    // installation; the product record, which names the other folder, tells them apart.
    fs::copy(installed, stray, fs::copy_options::recursive);
    WriteTextFile(stray / "holiday.jpg", "the user's photo");
    const auto strayBefore = SnapshotTree(stray);
    const auto installedBefore = SnapshotTree(installed);

    CUninstMgr manager(nullptr);
    manager.SetFolder(Utf8ToWide(stray.string()));
    manager.SetShortcutFolders(Folders());
    manager.SetProgramsToEnd({});
    manager.UnIntallSoftware();

    // The refusal covers the second stage too: no script is written that would remove the copy's
    // held files later.
    EXPECT_FALSE(manager.StartSelfRemoval());
    EXPECT_FALSE(Exists(WideToUtf8(SelfRemovalScriptPath())));
    EXPECT_TRUE(manager.KeptForeignFiles());
    EXPECT_EQ(SnapshotTree(stray), strayBefore);
    EXPECT_EQ(SnapshotTree(installed), installedBefore);
}

}  // namespace
