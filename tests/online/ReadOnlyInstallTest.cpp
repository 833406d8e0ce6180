/*
 * Builds program folders as root and runs the download probe on them as an ordinary user, to check
 * that an update is downloaded or handed to the updater where that user owns the folder and
 * refused where root does. Each row gets a fresh TempDir, sets owner and modes, opens the path to
 * the user and only then starts the probe. The outcome is read from the exit code, the files in
 * the folder and the probe's log in the user's home. The rows of the first test share one server
 * and one product key.
 */
#include "KeyStoreLayout.h"
#include "LocalHttpServer.h"
#include "OrdinaryUser.h"
#include "ProductKey.h"
#include "Profile.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Counts matches of needle in text, not lines, so a line holding it twice counts as two. needle
// must not be empty, because the search moves on by its length.
size_t CountLinesWith(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// root installed the program; an ordinary user's converter runs the update
// check. The key store the user reads beneath its own is the test's, where
// the installed version was recorded.
TEST(ReadOnlyInstallTest, TheUpdateCheckDownloadsOnlyWhereTheUserMayWrite)
{
    if (!CanRunAsOrdinaryUser())
        GTEST_SKIP() << "needs root to act as another account";
    ResetProductKey();
    WriteProductValue(L"version_str", L"1.0.0.2");
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    server.SetPackage(LocalHttpServer::PatternBytes(4096));

    const struct {
        const char* install;
        bool userOwnsTheFolder;
        int exitCode;
        bool packageStaged;
    } cases[] = {
        {"the user's own install", true, 0, true},
        {"root's install", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.install);
        TempDir dir;
        const fs::path programDir = dir / "opt/Pictavo";
        const fs::path home = dir / "home";
        fs::create_directories(programDir);
        ASSERT_TRUE(platform::WriteProfileString(L"Config", L"version_url",
                                                 AnsiToWide(server.BaseUrl() + "/Soft/Sys/GetNewVersion"),
                                                 AnsiToWide((programDir / "config.ini").string())));
        // The chown below covers just the folder, so config.ini stays root's in both rows and the
        // user reads it through the mode for others. An explicit chmod doesn't depend on the
        // umask.
        chmod((programDir / "config.ini").c_str(), 0644);
        chmod(programDir.c_str(), 0755);
        if (c.userOwnsTheFolder) {
            ASSERT_EQ(chown(programDir.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
        }
        OpenPathToOtherUsers(programDir);
        OpenPathToOtherUsers(platform::KeyStoreRoot());
        PrepareOrdinaryUserHome(home);
        // Requests pile up across the rows; without this mark the first row's /pack/ request would
        // be found again in the second.
        const size_t requestsBefore = server.Requests().size();

        EXPECT_EQ(RunProgramAsOrdinaryUser(home, {DOWNLOAD_PROBE_PATH, programDir.string(), (home / "log").string()},
                                           {{"PICTAVO_MACHINE_REGISTRY_DIR", platform::KeyStoreRoot().string()}}),
                  c.exitCode);

        EXPECT_EQ(fs::exists(programDir / "Update" / "Update.zip"), c.packageStaged);
        const auto requests = server.Requests();
        const bool packageAsked =
            std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(requestsBefore), requests.end(),
                        [](const auto& r) { return r.path.starts_with("/pack/"); });
        EXPECT_EQ(packageAsked, c.packageStaged);
        const std::string log = ReadTextFile(home / "log" / "probe.log");
        // Must hold in the refused row too, or a probe that never reached the server would pass as
        // one that declined the download.
        EXPECT_NE(log.find("1.0.0.3"), std::string::npos) << "the check itself runs:\n" << log;
        EXPECT_EQ(CountLinesWith(log, "不下载升级包 szDir=[" + programDir.string() + "]"), c.packageStaged ? 0u : 1u)
            << log;
    }
}

// root's converter staged an update package beside the program; an ordinary
// user's converter starts next. Only a user who may write the program folder
// hands the package to the updater.
TEST(ReadOnlyInstallTest, AStagedPackageIsHandedOverOnlyByAUserWhoMayWriteTheProgramFolder)
{
    if (!CanRunAsOrdinaryUser())
        GTEST_SKIP() << "needs root to act as another account";
    const struct {
        const char* install;
        bool userOwnsTheFolder;
        bool updaterStarted;
    } cases[] = {
        {"the user's own install", true, true},
        {"root's install", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.install);
        TempDir dir;
        const fs::path programDir = dir / "opt/Pictavo";
        const fs::path home = dir / "home";
        fs::create_directories(programDir / "Update");
        fs::copy_file(STAND_IN_UPDATER_PATH, programDir / "Update.exe");
        WriteTextFile(programDir / "libduikit.so", "kit library bytes");
        // 200 bytes is above the 100-byte minimum of IsUpdatePending, so the size of the package
        // is no reason to turn it down in either row.
        WriteTextFile(programDir / "Update/Update.zip", std::string(200, 'z'));
        for (const fs::path& file : {programDir / "Update.exe", programDir / "libduikit.so"})
            chmod(file.c_str(), 0755);
        if (c.userOwnsTheFolder) {
            for (const fs::path& folder : {programDir, programDir / "Update"})
                ASSERT_EQ(chown(folder.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
        }
        OpenPathToOtherUsers(programDir / "Update");
        PrepareOrdinaryUserHome(home);

        // The stand-in updater leaves the package, so even the started one
        // has not taken over.
        EXPECT_EQ(RunProgramAsOrdinaryUser(
                      home, {DOWNLOAD_PROBE_PATH, "--hand-over", programDir.string(), (home / "log").string()}),
                  1);

        const std::string log = ReadTextFile(home / "log" / "probe.log");
        EXPECT_EQ(log.find("启动升级") != std::string::npos, c.updaterStarted) << log;
        // The started program writes this file into the folder named by its last argument, so
        // finding it here also shows that the program folder was passed last.
        EXPECT_EQ(fs::exists(programDir / "updater-argv.txt"), c.updaterStarted);
        EXPECT_EQ(CountLinesWith(log, "不接手升级包 szDir=[" + programDir.string() + "]"), c.updaterStarted ? 0u : 1u)
            << log;
        EXPECT_EQ(CountLinesWith(log, "升级程序未能接手"), c.updaterStarted ? 1u : 0u)
            << "only a real attempt counts as a failed one:\n"
            << log;
        EXPECT_TRUE(fs::exists(programDir / "Update/Update.zip")) << "the package waits for the next start";
    }
}

}  // namespace
