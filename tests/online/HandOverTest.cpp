#include "CCheckUpdate.h"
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
#include "UpdateStaging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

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
        WriteTextFile(programDir / "libduikit.so", "kit library bytes");
    }

    std::wstring ProgramDir() const { return AnsiToWide(programDir.string()); }

    TempDir dir;
    fs::path programDir;
};

TEST_F(HandOverTest, PrivateCopyIsStartedWithItsPathAndTheProgramFolder)
{
    const fs::path privateFolder = WideToAnsi(platform::GetTemporaryFolder()) + "VelaUpdate";
    fs::create_directories(privateFolder);
    WriteTextFile(privateFolder / "stale.txt", "from an earlier attempt");
    CCheckUpdate check({ProgramDir(), false});
    const std::wstring privateUpdater = AnsiToWide((privateFolder / "Update.exe").string());
    EXPECT_EQ(check.UpdaterCommandLine(), L"\"" + privateUpdater + L"\" \"" + ProgramDir() + L"\"");
    const LogWatch log;

    check.StartUpdateThread();

    const fs::path record = programDir / "updater-argv.txt";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(record); })) << "the updater was not started";
    EXPECT_EQ(LinesOf(ReadTextFile(record)), (std::vector<std::string>{WideToAnsi(privateUpdater), programDir.string()}));
    EXPECT_EQ(ReadTextFile(privateFolder / "libduikit.so"), "kit library bytes");
    EXPECT_EQ(ReadTextFile(privateFolder / "Update.exe"), ReadTextFile(STAND_IN_UPDATER_PATH));
    EXPECT_FALSE(fs::exists(privateFolder / "stale.txt"));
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
    EXPECT_THAT(lines.back(), EndsWith("libduikit.so] bRet=0"));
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
        return fs::file_size(partial, error) > 0 && !error;
    });
    platform::TerminateProcess(launch.pid);
    ASSERT_TRUE(halfway) << "the download never started";
    ASSERT_TRUE(WaitFor([&] { return kill(launch.pid, 0) != 0; })) << "the probe did not end";

    EXPECT_TRUE(fs::exists(partial));
    EXPECT_FALSE(fs::exists(staging / "Update.zip"));
    EXPECT_FALSE(fs::exists(staging / "update.ini"));
    EXPECT_FALSE(IsUpdatePending(AnsiToWide(programDir.path().string())));
    EXPECT_TRUE(fs::exists(partial)) << "the next start's check must not take the partial file";
}

}  // namespace
