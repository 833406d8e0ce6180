/*
 * Feeds damaged, mislabelled, oversized and unreadable inputs to the conversion functions, called
 * directly in the test process. SetUp builds the input that a table row describes and puts an
 * unrelated file into the output folder; the parameterised test then converts, compresses and
 * measures the input, and ExpectCleanFailure checks each refused conversion. A separate test uses
 * a good input with outputs that cannot be written.
 */
#include "ConversionEngine.h"
#include "EngineFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Fixture copies a committed file; the other values describe a state of the file system that SetUp
// creates, or for Missing leaves out.
enum class Trap { Fixture, Directory, Pipe, Unreadable, Missing };

struct HostileCase {
    const char* name;
    Trap trap;
    // A piece of the reason ImageMagick or the engine must give; empty when
    // any reason will do.
    const char* reasonPart;
    // What the row's tooltip will say of it.
    ImageFailure kind;
};

const HostileCase kHostileCases[] = {
    {"truncated.png", Trap::Fixture, "", ImageFailure::Damaged},
    {"truncated.jpg", Trap::Fixture, "Premature end of JPEG file", ImageFailure::Damaged},
    {"truncated.heic", Trap::Fixture, "", ImageFailure::Damaged},
    {"zero-byte.png", Trap::Fixture, "", ImageFailure::NotAnImage},
    {"svg-named-png.png", Trap::Fixture, "is not a PNG, JPEG, BMP, PSD or HEIC picture", ImageFailure::NotAnImage},
    // The PNG decoder refuses it without saying why.
    {"huge-dimensions.png", Trap::Fixture, "no picture could be decoded from", ImageFailure::Damaged},
    {"huge-dimensions.jpg", Trap::Fixture, "width or height exceeds limit", ImageFailure::TooLarge},
    {"text-named-jpg.jpg", Trap::Fixture, "", ImageFailure::NotAnImage},
    {"directory-named.png", Trap::Directory, "is not a regular file", ImageFailure::Unreadable},
    // Nobody writes into it: reading it would hold the worker for ever.
    {"pipe-named.png", Trap::Pipe, "is not a regular file", ImageFailure::Unreadable},
    {"unreadable.png", Trap::Unreadable, "", ImageFailure::Unreadable},
    {"missing.png", Trap::Missing, "", ImageFailure::Unreadable},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileCase. Without it a failure would print the row as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override
    {
        const HostileCase& c = GetParam();
        m_input = m_inputs / c.name;
        switch (c.trap) {
        case Trap::Fixture:
            CopyFixture(c.name, m_inputs.path(), c.name);
            break;
        case Trap::Directory:
            fs::create_directory(m_input);
            break;
        case Trap::Pipe:
            // Only created, never opened by the test: opening a pipe for reading blocks until a
            // writer appears.
            ASSERT_EQ(mkfifo(m_input.c_str(), 0600), 0);
            break;
        case Trap::Unreadable:
            // Root reads files whatever their mode, so the trap cannot be set.
            if (geteuid() == 0)
                GTEST_SKIP() << "running as root: every file is readable";
            CopyFixture("quadrants.png", m_inputs.path(), c.name);
            // The mode is removed after the copy, so the content is a good picture and only the
            // permission can cause the failure.
            chmod(m_input.c_str(), 0);
            break;
        case Trap::Missing:
            break;
        }
        // Every row starts with this file in place; it is both an output to be refused and the
        // witness that nothing was overwritten.
        WriteTextFile(m_occupied, kOccupiedContent);
    }

    // Used after every attempt, so a leftover is blamed on the call that made it.
    void ExpectCleanFailure(bool succeeded, const std::string& error, const ImageReport& report)
    {
        EXPECT_FALSE(succeeded);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(report.failure, GetParam().kind) << error;
        EXPECT_TRUE(report.outputPath.empty());
        EXPECT_NE(error.find(GetParam().reasonPart), std::string::npos) << error;
        // The reason is shown to users, so it must not mention the scratch file's name.
        EXPECT_EQ(error.find(".pictavo-"), std::string::npos) << error;
        EXPECT_EQ(ReadTextFile(m_occupied), kOccupiedContent);
        // No output, no temporary file or folder, nothing but what was there.
        EXPECT_EQ(ListFolder(m_outputs.path()), "occupied.jpg");
    }

    static constexpr const char* kOccupiedContent = "an earlier file that must survive";
    TempDir m_inputs;
    TempDir m_outputs;
    fs::path m_input;
    // Initialised from m_outputs, so it must stay declared after it.
    fs::path m_occupied = m_outputs / "occupied.jpg";
};

TEST_P(HostileInputTest, FailsWithAReasonLeavesNothingBehindAndNeverCrashes)
{
    // The first output does not exist and must not appear; the second does and must keep its old
    // content.
    const struct {
        const char* name;
        OutputFormat format;
    } outputs[] = {{"fresh.png", OutputFormat::Png}, {"occupied.jpg", OutputFormat::Jpeg}};
    for (const auto& output : outputs) {
        SCOPED_TRACE(std::string("convert to ") + output.name);
        // Fresh for each attempt, so text or a failure kind left from the previous one cannot
        // satisfy the checks.
        std::string error;
        ImageReport report;
        const bool succeeded =
            ConvertImage(m_input.string(), (m_outputs / output.name).string(), output.format, error, &report);
        ExpectCleanFailure(succeeded, error, report);
    }
    // Compression writes onto the occupied name at both qualities, so a failure must not have
    // replaced the target beforehand.
    for (int quality : {80, 100}) {
        SCOPED_TRACE("compress at quality " + std::to_string(quality));
        std::string error;
        ImageReport report;
        const bool succeeded =
            CompressImage(m_input.string(), m_occupied.string(), OutputFormat::Jpeg, 50, quality, error, &report);
        ExpectCleanFailure(succeeded, error, report);
    }
    // Reading the header may succeed (a cut file still has its header), but
    // it must return, and never with a negative size.
    int width = 0;
    int height = 0;
    std::string error;
    // The result is ignored on purpose, since either outcome is allowed.
    GetImageSize(m_input.string(), width, height, error);
    EXPECT_GE(width, 0);
    EXPECT_GE(height, 0);
}

INSTANTIATE_TEST_SUITE_P(Traps, HostileInputTest, ::testing::ValuesIn(kHostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "zero-byte.png" becomes "zero_byte_png". Rows must still differ
                             // after this replacement, as duplicate names are rejected.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The input is a good picture, so the failure can only come from the output path, and the report
// must say so.
TEST(UnwritableOutput, FailsWithAReasonAndLeavesNothingBehind)
{
    TempDir folder;
    const fs::path input = CopyFixture("quadrants.png", folder.path(), "photo.png");
    const struct {
        const char* what;
        fs::path output;
    } cases[] = {
        {"missing folder", folder / "no-such-folder" / "photo.jpg"},
        {"a file as folder", input / "photo.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ImageReport report;
        EXPECT_FALSE(ConvertImage(input.string(), c.output.string(), OutputFormat::Jpeg, error, &report));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(report.failure, ImageFailure::OutputNotWritable);
        // The input shares this folder, so exactly its name must remain: the missing folder was
        // not created and no scratch file was left.
        EXPECT_EQ(ListFolder(folder.path()), "photo.png");
    }
}

}  // namespace
