#include "CCheckUpdate.h"
#include "EnvironmentScope.h"
#include "FileUtils.h"
#include "LocalHttpServer.h"
#include "OnlineTestEnvironment.h"
#include "Process.h"
#include "ProductKey.h"
#include "Profile.h"
#include "ProgramFiles.h"
#include "SpecialFolders.h"
#include "StringUtils.h"
#include "TempDir.h"
#include "UpdateHandOff.h"
#include "UpdateStaging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::EndsWith;

namespace fs = std::filesystem;

namespace {

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    SplitString(text, "\n", lines);
    return lines;
}

// A program folder whose name holds a blank, so quoting matters.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        programDir = dir / "Pictavo Apps";
        fs::create_directory(programDir);
        PlaceProgram(STAND_IN_UPDATER_PATH, programDir, "Update.exe");
        // Plain text is enough for the library, since the tests compare its bytes or remove it.
        WriteTextFile(programDir / "libduikit.so", "kit library bytes");
    }

    std::wstring ProgramDir() const { return AnsiToWide(programDir.string()); }

    TempDir dir;
    fs::path programDir;
};

TEST_F(HandOverTest, PrivateCopyIsStartedWithItsPathAndTheProgramFolder)
{
    const fs::path privateFolder = WideToAnsi(PrivateUpdaterFolder());
    // XDG_RUNTIME_DIR has to be set here, because a path cannot be built from the null pointer
    // getenv returns for a missing variable.
    EXPECT_EQ(privateFolder, fs::path(std::getenv("XDG_RUNTIME_DIR")) / "pictavo/VelaUpdate");
    fs::create_directories(privateFolder);
    WriteTextFile(privateFolder / "stale.txt", "from an earlier attempt");
    CCheckUpdate check({ProgramDir(), false});
    const std::wstring privateUpdater = AnsiToWide((privateFolder / "Update.exe").string());
    // Both paths are quoted. Without quotes the blank in "Pictavo Apps" would split the folder
    // into two arguments; the record read below shows it arriving as one.
    EXPECT_EQ(check.UpdaterCommandLine(), L"\"" + privateUpdater + L"\" \"" + ProgramDir() + L"\"");
    const LogWatch log;

    // With no package left behind, the updater counts as having taken over.
    EXPECT_TRUE(check.StartUpdateThread());

    const fs::path record = programDir / "updater-argv.txt";
    // The updater is a separate process, so its record can appear after StartUpdateThread has
    // returned.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(record); })) << "the updater was not started";
    EXPECT_EQ(LinesOf(ReadTextFile(record)),
              (std::vector<std::string>{WideToAnsi(privateUpdater), programDir.string()}));
    EXPECT_EQ(ReadTextFile(privateFolder / "libduikit.so"), "kit library bytes");
    EXPECT_EQ(ReadTextFile(privateFolder / "Update.exe"), ReadTextFile(STAND_IN_UPDATER_PATH));
    EXPECT_FALSE(fs::exists(privateFolder / "stale.txt"));
    struct stat folder {};
    // lstat does not follow a symbolic link, so a link in place of the folder would show its own
    // mode. The mask keeps the set-id and sticky bits too: 01700 would fail as surely as 0755.
    ASSERT_EQ(lstat(privateFolder.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u) << "nobody else may swap the copy";
    const auto lines = log.NewLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.ends_with("CCheckUpdate::StartUpdateExe 启动升级 szCmd=[" + WideToAnsi(check.UpdaterCommandLine()) +
                              "]");
    }));
}

TEST_F(HandOverTest, MissingLibraryStopsTheCopyAndTheUpdaterIsNotStarted)
{
    fs::remove(programDir / "libduikit.so");
    CCheckUpdate check({ProgramDir(), false});
    const LogWatch log;

    EXPECT_FALSE(check.UpateFunc());

    const auto lines = log.NewLines();
    ASSERT_FALSE(lines.empty());
    // The failed copy is the last thing logged, so no "StartUpdateExe" line followed it.
    EXPECT_THAT(lines.back(), EndsWith("libduikit.so] bRet=0"));
}

// The attack: another account creates the shared "VelaUpdate" first and
// swaps the programs between the copy and the start.
TEST_F(HandOverTest, AVelaUpdateFolderPlantedInTheSharedTemporaryFolderIsNeverUsed)
{
    const fs::path planted = WideToAnsi(platform::GetTemporaryFolder()) + "VelaUpdate";
    fs::create_directories(planted);
    PlaceProgram(STAND_IN_UPDATER_PATH, planted, "Update.exe");
    // Giving a file to another user id needs root rights, so this test stops here when run as an
    // ordinary user.
    ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((planted / "Update.exe").c_str(), 65534, 65534), 0);
    const std::string plantedBytes = ReadTextFile(planted / "Update.exe");
    CCheckUpdate check({ProgramDir(), false});

    check.StartUpdateThread();

    EXPECT_EQ(check.UpdaterCommandLine().find(AnsiToWide(planted.string())), std::wstring::npos);
    EXPECT_EQ(ReadTextFile(planted / "Update.exe"), plantedBytes);
    EXPECT_FALSE(fs::exists(planted / "libduikit.so")) << "copied into the planted folder";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(programDir / "updater-argv.txt"); }));
    // The first recorded line is the path the updater was started by, so it tells which copy
    // really ran.
    EXPECT_EQ(LinesOf(ReadTextFile(programDir / "updater-argv.txt")).front(),
              WideToAnsi(JoinPath(PrivateUpdaterFolder(), L"Update.exe")));
}

// Whatever keeps the updater from taking over, the converter starts normally
// (StartUpdateThread is false) and the package goes after its third failure.
TEST_F(HandOverTest, AFailedHandOverLetsTheConverterStartAndTheThirdRemovesThePackage)
{
    // The private folder to expect when XDG_RUNTIME_DIR is unset. It carries the effective user
    // id, so for root the name is "pictavo-0".
    const fs::path privateFallback =
        WideToAnsi(platform::GetTemporaryFolder()) + "pictavo-" + std::to_string(geteuid());
    const struct {
        const char* trap;
        std::function<void()> arrange;
    } cases[] = {
        {"private folder planted by another account",
         [&] {
             unsetenv("XDG_RUNTIME_DIR");
             fs::create_directories(privateFallback);
             // The mode is the right one for a private folder, which leaves the foreign owner as
             // the reason to refuse it.
             chmod(privateFallback.c_str(), 0700);
             // A failing ASSERT leaves just this lambda; the case around it goes on, though the
             // test is marked as failed.
             ASSERT_EQ(chown(privateFallback.c_str(), 65534, 65534), 0);
         }},
        {"updater missing", [&] { fs::remove(programDir / "Update.exe"); }},
        {"updater that exits at once leaving the package", [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trap);
        // Made before arrange runs, because the first case unsets the variable and the later ones
        // read it again through getenv.
        EnvironmentScope runtime("XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR"));
        // The cases share one program folder, and "updater missing" deletes the updater that the
        // case after it needs.
        PlaceProgram(STAND_IN_UPDATER_PATH, programDir, "Update.exe");
        c.arrange();
        const fs::path staging = programDir / "Update";
        fs::create_directories(staging);
        // Not a real archive, but enough to count as a waiting package, as the ASSERT below
        // confirms.
        WriteTextFile(staging / "Update.zip", std::string(200, 'z'));
        ASSERT_TRUE(IsUpdatePending(ProgramDir()));
        CCheckUpdate::Options options{ProgramDir(), false};
        options.updaterGrace = std::chrono::seconds(5);
        const LogWatch log;

        for (int attempt = 1; attempt <= 3; ++attempt) {
            SCOPED_TRACE(attempt);
            // Each attempt gets a new object, as each program start would, so the count of
            // failures has to outlive the object.
            CCheckUpdate check(options);
            EXPECT_FALSE(check.StartUpdateThread());
            // Still pending after attempts 1 and 2, gone after attempt 3.
            EXPECT_EQ(IsUpdatePending(ProgramDir()), attempt < 3);
        }
        EXPECT_FALSE(fs::exists(staging)) << "the package stayed after three failures";
        const auto lines = log.NewLines();
        EXPECT_EQ(
            std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("升级程序未能接手") != std::string::npos; }),
            3);
        // Removing a file that does not exist is no error, so this also suits the cases in which
        // the updater never ran.
        fs::remove(programDir / "updater-argv.txt");
        if (fs::exists(privateFallback)) {
            ASSERT_EQ(chown(privateFallback.c_str(), 0, 0), 0);
            EXPECT_TRUE(fs::is_empty(privateFallback)) << "something was put into the planted folder";
            fs::remove_all(privateFallback);
        }
    }
}

TEST(InterruptedDownloadTest, KilledDownloadLeavesOnlyItsTemporaryFileWhichIsNoPackage)
{
    ResetProductKey();
    WriteProductValue(L"version_str", L"1.0.0.2");
    LocalHttpServer server;
    ASSERT_TRUE(server.Start());
    // 8 MB at a pause per 64 KiB chunk: seconds long, so the kill lands halfway.
    server.SetVersionReply(R"({"success":true,"errmsg":"","result":{"version":"1.0.0.4","pack_url":")" +
                           server.BaseUrl() + R"(/bytes?count=8000000&delay_ms=30"}})");
    TempDir programDir;
    ASSERT_TRUE(platform::WriteProfileString(L"Config", L"version_url",
                                             AnsiToWide(server.BaseUrl() + "/Soft/Sys/GetNewVersion"),
                                             AnsiToWide((programDir / "config.ini").string())));
    const fs::path staging = programDir / "Update";
    const fs::path partial = staging / "Update.zip.temp";

    const auto launch = platform::StartProcess(
        QuotedCommandLine(AnsiToWide(DOWNLOAD_PROBE_PATH), AnsiToWide(programDir.path().string())));
    ASSERT_TRUE(launch.started());
    const bool halfway = WaitFor([&] {
        std::error_code error;
        // On failure file_size returns the largest possible value, which is also above 0, so the
        // error code has to be tested as well.
        return fs::file_size(partial, error) > 0 && !error;
    });
    // Ended before the result is asserted, so that a failed wait does not leave the probe running.
    platform::TerminateProcess(launch.pid);
    ASSERT_TRUE(halfway) << "the download never started";
    // Signal 0 sends nothing and just asks whether the process exists. A child that has ended but
    // has not been reaped still counts as existing.
    ASSERT_TRUE(WaitFor([&] { return kill(launch.pid, 0) != 0; })) << "the probe did not end";

    EXPECT_TRUE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(staging / "Update.zip"));
    EXPECT_FALSE(fs::exists(staging / "update.ini"));
    EXPECT_FALSE(IsUpdatePending(AnsiToWide(programDir.path().string())));
    EXPECT_TRUE(fs::exists(partial)) << "the next start's check must not take the partial file";
}

}  // namespace
