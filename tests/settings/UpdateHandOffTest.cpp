/*
 * Fixes the paths by which the converter and the updater find each other's files, and checks that
 * the update note keeps its version and its count of failed hand-overs.
 */
#include "UpdateHandOff.h"
#include "ConfigFile.h"

#include "FileUtils.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The converter leaves a package where the updater looks for it, and both
// keep the user's config.ini in the same place.
TEST(UpdateHandOffTest, ConverterAndUpdaterMeetAtTheseNames)
{
    const struct {
        std::wstring path;
        const wchar_t* expected;
    } cases[] = {
        {UpdateFolderIn(L"/opt/Pictavo"), L"/opt/Pictavo/Update"},
        {UpdatePackageIn(L"/opt/Pictavo"), L"/opt/Pictavo/Update/Update.zip"},
        {UpdateNoteIn(L"/opt/Pictavo/"), L"/opt/Pictavo/Update/update.ini"},
        {ConfigPathIn(L"/opt/Pictavo"), L"/opt/Pictavo/config.ini"},
    };
    // The note's folder is given with a trailing slash, yet only one separator may stand before
    // "Update".
    for (const auto& c : cases)
        EXPECT_EQ(c.path, c.expected);
    EXPECT_EQ(std::string(kPrivateUpdaterFolderName), "VelaUpdate");
}

TEST(UpdateHandOffTest, VersionNoteAndFailedHandOversRoundTrip)
{
    TempDir dir;
    const std::wstring note = UpdateNoteIn(AnsiToWide(dir.path().string()));
    EXPECT_FALSE(WriteUpdateNoteVersion(note, L"1.0.0.9")) << "the package folder comes first";

    CreateDirectoryTree(UpdateFolderIn(AnsiToWide(dir.path().string())));
    // A note that does not exist yet counts as zero failures.
    EXPECT_EQ(ReadFailedHandOvers(note), 0);
    ASSERT_TRUE(WriteUpdateNoteVersion(note, L"1.0.0.9"));
    ASSERT_TRUE(WriteFailedHandOvers(note, 2));
    EXPECT_EQ(ReadFailedHandOvers(note), 2);
    // Both values share one section: writing the count must keep the version written before it.
    EXPECT_EQ(ReadTextFile(dir / "Update/update.ini"), "[CONFIG]\nversion_str=1.0.0.9\nfailed_starts=2\n");
}

}  // namespace
