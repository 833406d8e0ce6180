/*
 * Starts real processes to check that the channel follows the program that launched the installer.
 * Each case runs the channel probe under a chosen parent and waits for the end; the probe leaves
 * the channel and its parent's image as two lines in a report file, which is then compared with
 * the expectation.
 */
#include "ParentProcess.h"
#include "CommandLine.h"
#include "Process.h"

#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::Utf8ToWide;

struct ProbeReport {
    std::string channel;
    std::string parentImage;
};

// A line missing from the report leaves its field empty.
ProbeReport ReadReport(const fs::path& file)
{
    std::istringstream lines(ReadTextFile(file));
    ProbeReport report;
    std::getline(lines, report.channel);
    std::getline(lines, report.parentImage);
    return report;
}

// Joins the words into one command line, quoting the program name and the arguments by separate
// rules. The exit code starts at -1, so a failed start cannot pass for success.
int RunToEnd(const std::vector<std::string>& command)
{
    std::wstring line = platform::QuoteProgramName(Utf8ToWide(command[0])).value();
    for (size_t i = 1; i < command.size(); ++i)
        line += L" " + platform::QuoteArgument(Utf8ToWide(command[i]));
    int exitCode = -1;
    EXPECT_TRUE(platform::RunProcessAndWait(line, exitCode).started());
    return exitCode;
}

TEST(ParentProcessTest, ChannelFollowsTheProgramThatReallyStartedTheInstaller)
{
    const struct {
        const char* parent;  // a copy of the probe under this name, or "sh" for the system shell
        const char* installIni;
        std::string channel;
    } cases[] = {
        {"Pictavo_abc_1.exe", nullptr, "abc_1"},
        {"Pictavo_abc_1.exe", "[CONFIG]\nchannel=xyz\n", "xyz"},
        {"explorer.exe", nullptr, "guanwan"},
        {"sh", nullptr, "guanwan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parent);
        TempDir temp;
        const fs::path package = temp / "package";
        fs::create_directory(package);
        if (c.installIni)
            WriteTextFile(package / "install.ini", c.installIni);
        const fs::path report = temp / "report";

        fs::path expectedImage;
        // With sh -c, the words after the script become $0, $1 and $2: the probe, the report and
        // the package folder.
        if (std::string(c.parent) == "sh") {
            // The second command keeps the shell from replacing itself by the probe.
            EXPECT_EQ(RunToEnd({"/bin/sh", "-c", "\"$0\" \"$1\" \"$2\"; exit $?", PICTAVO_CHANNEL_PROBE,
                                report.string(), package.string()}),
                      0);
        } else {
            // The copy gives the parent its name: started with --start and the original probe's
            // path, it is the image the report has to show.
            expectedImage = temp / c.parent;
            fs::copy_file(PICTAVO_CHANNEL_PROBE, expectedImage);
            fs::permissions(expectedImage, fs::perms::owner_all);
            EXPECT_EQ(
                RunToEnd({expectedImage.string(), "--start", PICTAVO_CHANNEL_PROBE, report.string(), package.string()}),
                0);
        }
        const ProbeReport got = ReadReport(report);
        EXPECT_EQ(got.channel, c.channel);
        // /bin/sh may be a link to another shell, so for that case the image only has to be
        // non-empty.
        if (!expectedImage.empty())
            EXPECT_EQ(got.parentImage, expectedImage.string());
        else
            EXPECT_FALSE(got.parentImage.empty());
    }
}

TEST(ParentProcessTest, ReportsTheParentOfThisProcess)
{
    pid_t parent = 0;
    std::wstring image;
    ASSERT_TRUE(GetParentPIDAndName(parent, image));
    EXPECT_EQ(parent, getppid());
    EXPECT_FALSE(image.empty());
}

}  // namespace
