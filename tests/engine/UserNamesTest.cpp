// A user's file and folder names are data: whatever characters they hold, the
// engine converts exactly the file named, writes exactly the output named
// after it, and reads and writes nothing else.
#include "ConversionEngine.h"
#include "ConversionItem.h"
#include "DecodedImage.h"
#include "EngineFixtures.h"
#include "OutputPath.h"
#include "StringUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Takes the path from BuildOutputPath, so the tests look where that naming rule puts an output.
// The conversions to wide text and back must return non-ASCII names unchanged, or the output would
// land under another name.
std::string OutputFor(const fs::path& folder, const fs::path& input, OutputFormat format)
{
    return WideToAnsi(BuildOutputPath(AnsiToWide(folder.string()), AnsiToWide(input.string()), format));
}

// Converts input to all three types and checks each output shows the quadrants.
void ExpectConvertsToEveryType(const fs::path& input, const fs::path& outputFolder)
{
    for (OutputFormat type : {OutputFormat::Png, OutputFormat::Jpeg, OutputFormat::Bmp}) {
        SCOPED_TRACE("output type " + FormatName(type));
        const std::string output = OutputFor(outputFolder, input, type);
        std::string error;
        ImageReport report;
        // A failed ASSERT leaves only this function, so the calling test goes on with its next
        // name.
        ASSERT_TRUE(ConvertImage(input.string(), output, type, error, &report)) << error;
        EXPECT_EQ(report.outputPath, output);
        ExpectQuadrants(DecodedImage(output), kStoredQuadrants);
    }
}

TEST(UserNames, EveryOrdinaryNameConvertsItsOwnFileIntoOutputsNamedAfterIt)
{
    // 246 letters and the 4 characters of .jpg make 250 bytes, close under the 255 that Linux file
    // systems commonly allow for one name.
    const std::string longName = std::string(246, 'n') + ".jpg";
    const char* const names[] = {
        "holiday[2020].jpg", "scan[0].png", "IMG_1 (1).JPG", "a:b.jpg",         "png:x.jpg",     "-dash.jpg",
        "100%d.jpg",         "50% off.jpg", "照片 一.JPG",   "quote\"name.jpg", "apos'name.jpg", "tab\tname.jpg",
        "star*.jpg",         "what?.jpg",   "brace{1}.jpg",  longName.c_str(),
    };
    TempDir inputs;
    TempDir outputs;
    std::string expectedOutputs;
    for (const char* name : names) {
        // Only the extension .png picks the PNG fixture, so each file's content fits its name:
        // "png:x.jpg" ends in .jpg and gets the JPEG.
        const bool png = fs::path(name).extension() == ".png";
        CopyFixture(png ? "quadrants.png" : "quadrants.jpg", inputs.path(), name);
    }
    // Neighbours that a name read as a pattern or a frame selector would reach.
    for (const char* decoy : {"holiday2.jpg", "1000.jpg", "star1.jpg", "what1.jpg", "brace1.jpg", "x.jpg"})
        CopyFixture("transparent-corner.png", inputs.path(), decoy);
    // Taken after the decoys are in place, so that the later comparison covers them too.
    const std::string inputListing = ListFolder(inputs.path());

    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A decoy read by mistake shows up here, because its picture is not the one
        // ExpectQuadrants looks for.
        ExpectConvertsToEveryType(inputs / name, outputs.path());
    }
    EXPECT_EQ(ListFolder(inputs.path()), inputListing) << "nothing is written beside the inputs";
    // No two names share a stem, so no output overwrites another: 16 names times 3 types make 48
    // files.
    EXPECT_EQ(std::distance(fs::directory_iterator(outputs.path()), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(std::size(names) * 3))
        << ListFolder(outputs.path());
}

TEST(UserNames, APsdIsReadThroughItsMergedPictureWhateverItsNameSays)
{
    TempDir inputs;
    TempDir outputs;
    // The frame selector once turned on "%d" in the whole path ("100%d.psd"
    // read "1000.psd") and "[1]" read the neighbour "shot1.psd".
    const char* const names[] = {"100%d.psd", "shot[1].psd"};
    for (const char* name : names)
        CopyFixture("quadrants-two-frames.psd", inputs.path(), name);
    // shot.psd is there for a reader that cuts "[1]" off the name and takes it for a frame number.
    for (const char* decoy : {"1000.psd", "shot1.psd", "shot.psd"})
        CopyFixture("transparent-corner.png", inputs.path(), decoy);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        ExpectConvertsToEveryType(inputs / name, outputs.path());
    }
}

TEST(UserNames, AnOutputFolderWithPercentSignsGetsTheOutputAndItsLookalikeNothing)
{
    TempDir root;
    // Read as a printf format, "%o" prints an octal number, so with the value 0 "sale 50%off"
    // turns into "sale 500ff", the lookalike below.
    const fs::path folder = root / "sale 50%off";
    const fs::path lookalike = root / "sale 500ff";
    fs::create_directory(folder);
    fs::create_directory(lookalike);
    const fs::path input = CopyFixture("quadrants.jpg", root.path(), "photo.jpg");
    ExpectConvertsToEveryType(input, folder);
    EXPECT_EQ(ListFolder(folder), "photo.bmp photo.jpg photo.png");
    EXPECT_EQ(ListFolder(lookalike), "");
}

// Watches files for being opened or read; reports whether anything touched them.
class ReadTrap {
public:
    // Nonblocking, so that Sprung returns at once when nothing has happened. If this call fails,
    // the descriptor is -1 and Watch shows it by returning false.
    ReadTrap() : m_inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~ReadTrap() { close(m_inotify); }
    bool Watch(const fs::path& file) { return inotify_add_watch(m_inotify, file.c_str(), IN_OPEN | IN_ACCESS) >= 0; }
    bool Sprung() const
    {
        // Events queue up in the kernel until they are read, so one look after the conversions is
        // enough. An empty queue makes read return -1. A look takes events out of the queue, so
        // ask once per trap.
        char events[4096];
        return read(m_inotify, events, sizeof events) > 0;
    }

private:
    int m_inotify;
};

TEST(UserNames, AFileWhoseContentNamesAnotherFileIsNotAPictureAndOpensNothingElse)
{
    TempDir inputs;
    TempDir outputs;
    // A real picture, so an engine that followed the name in the text file would succeed and be
    // noticed.
    const fs::path picture = CopyFixture("quadrants.png", inputs.path(), "other.png");
    const fs::path secret = inputs / "secret";
    WriteTextFile(secret, "not for a converter's eyes\n");

    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"cat2[1].png", picture.string() + "\n"},
        {"list.png", "x " + secret.string() + "\n"},
        {"passwd.jpg", "x /etc/passwd\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTextFile(inputs / c.name, c.content);
        // A new trap for each case, set after the files are written, hears only what the engine
        // does and ties an event to the case that caused it.
        ReadTrap trap;
        ASSERT_TRUE(trap.Watch(picture) && trap.Watch(secret)) << std::strerror(errno);
        for (OutputFormat type : {OutputFormat::Png, OutputFormat::Jpeg}) {
            std::string error;
            ImageReport report;
            EXPECT_FALSE(ConvertImage((inputs / c.name).string(), OutputFor(outputs.path(), inputs / c.name, type),
                                      type, error, &report));
            EXPECT_EQ(report.failure, ImageFailure::NotAnImage) << error;
            int width = 0;
            int height = 0;
            EXPECT_FALSE(GetImageSize((inputs / c.name).string(), width, height, error));
        }
        EXPECT_FALSE(trap.Sprung()) << "another file was opened";
    }
    EXPECT_EQ(ListFolder(outputs.path()), "");
}

}  // namespace
