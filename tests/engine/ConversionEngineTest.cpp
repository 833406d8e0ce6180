#include "ConversionEngine.h"
#include "DecodedImage.h"
#include "EngineFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace fs = std::filesystem;

namespace {

struct InputCase {
    const char* fixture;
    const char* name;
    // The frame selector the normal tab appends to PSD files.
    const char* selector;
};

struct OutputCase {
    std::string extension;
    const char* format;
};

const OutputCase kOutputs[] = {{"png", "PNG"}, {"jpg", "JPEG"}, {"bmp", "BMP"}};

// Normal tab: png, jpg, jpeg, bmp, psd; HEIC tab: heic.
const InputCase kConversionInputs[] = {
    {"quadrants.png", "photo.png", ""},          {"quadrants.jpg", "photo.jpg", ""},
    {"quadrants.jpg", "photo.jpeg", ""},         {"quadrants.bmp", "photo.bmp", ""},
    {"quadrants-two-frames.psd", "photo.psd", "[0]"}, {"quadrants.heic", "photo.heic", ""},
};

// Compression tab: png, jpg, jpeg, bmp.
const InputCase kCompressionInputs[] = {
    {"quadrants.png", "photo.png", ""},
    {"quadrants.jpg", "photo.jpg", ""},
    {"quadrants.jpg", "photo.jpeg", ""},
    {"quadrants.bmp", "photo.bmp", ""},
};

class EngineTest : public ::testing::Test {
protected:
    TempDir m_inputs;
    TempDir m_outputs;
};

TEST_F(EngineTest, ConvertsEveryInputFormatToEveryOutputType)
{
    for (const InputCase& in : kConversionInputs) {
        const fs::path input = CopyFixture(in.fixture, m_inputs.path(), in.name);
        for (const OutputCase& out : kOutputs) {
            SCOPED_TRACE(std::string(in.name) + " -> " + out.extension);
            const fs::path output = m_outputs / ("photo." + out.extension);
            std::string error;
            ASSERT_TRUE(ConvertImage(input.string() + in.selector, output.string(), error)) << error;

            DecodedImage image(output);
            ASSERT_TRUE(image.IsValid());
            EXPECT_EQ(image.Format(), out.format);
            EXPECT_EQ(image.Width(), 64u);
            EXPECT_EQ(image.Height(), 48u);
            EXPECT_EQ(image.Frames(), 1u);
            // For the PSD this also proves the composite, not the magenta layer, was read.
            ExpectQuadrants(image, kStoredQuadrants);
        }
    }
    EXPECT_EQ(ListFolder(m_outputs.path()), "photo.bmp photo.jpg photo.png");
}

TEST_F(EngineTest, CompressesEveryInputFormatToEveryOutputTypeAtHalfSize)
{
    for (const InputCase& in : kCompressionInputs) {
        const fs::path input = CopyFixture(in.fixture, m_inputs.path(), in.name);
        for (const OutputCase& out : kOutputs) {
            SCOPED_TRACE(std::string(in.name) + " -> " + out.extension);
            const fs::path output = m_outputs / ("photo." + out.extension);
            std::string error;
            ASSERT_TRUE(CompressImage(input.string(), output.string(), 50, 80, error)) << error;

            DecodedImage image(output);
            ASSERT_TRUE(image.IsValid());
            EXPECT_EQ(image.Format(), out.format);
            EXPECT_EQ(image.Width(), 32u);
            EXPECT_EQ(image.Height(), 24u);
            ExpectQuadrants(image, kStoredQuadrants);
        }
    }
}

TEST_F(EngineTest, CompressionStripsMetadataUnlessQualityIs100AndAlwaysTurnsUpright)
{
    const struct {
        int quality;
        bool keepsExif;
    } cases[] = {{80, false}, {99, false}, {100, true}};

    const fs::path input = CopyFixture("exif-rotated-90.jpg", m_inputs.path(), "rotated.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(c.quality));
        const fs::path output = m_outputs / "rotated.jpg";
        std::string error;
        ASSERT_TRUE(CompressImage(input.string(), output.string(), 50, c.quality, error)) << error;

        DecodedImage image(output);
        ASSERT_TRUE(image.IsValid());
        EXPECT_EQ(image.HasExif(), c.keepsExif);
        // Stored 64 x 48 and turned by its EXIF orientation: upright 48 x 64, halved.
        EXPECT_EQ(image.Width(), 24u);
        EXPECT_EQ(image.Height(), 32u);
        ExpectQuadrants(image, kTurnedQuadrants);
        // Kept metadata must not ask a viewer to turn the upright pixels again.
        EXPECT_LE(image.Orientation(), 1);
    }
}

TEST_F(EngineTest, ConversionTurnsARotatedPhotoUpright)
{
    const fs::path input = CopyFixture("exif-rotated-90.jpg", m_inputs.path(), "rotated.jpg");
    for (const OutputCase& out : kOutputs) {
        SCOPED_TRACE(out.extension);
        const fs::path output = m_outputs / ("rotated." + out.extension);
        std::string error;
        ASSERT_TRUE(ConvertImage(input.string(), output.string(), error)) << error;

        DecodedImage image(output);
        EXPECT_EQ(image.Width(), 48u);
        EXPECT_EQ(image.Height(), 64u);
        ExpectQuadrants(image, kTurnedQuadrants);
    }
}

TEST_F(EngineTest, MultiFrameInputWithoutFrameSelectorFailsWithoutLeavingFiles)
{
    // Without "[0]" ImageMagick would write one file per frame next to the
    // requested name, none of them at the output path.
    const fs::path input = CopyFixture("quadrants-two-frames.psd", m_inputs.path(), "layers.png");
    std::string error;
    EXPECT_FALSE(ConvertImage(input.string(), (m_outputs / "layers.jpg").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ListFolder(m_outputs.path()), "");
}

TEST_F(EngineTest, GetImageSizeReadsTheHeaderAndIgnoresTextsOfSeveralFrames)
{
    const struct {
        const char* fixture;
        const char* selector;
        bool succeeds;
        int width, height;
    } cases[] = {
        {"quadrants.png", "", true, 64, 48},
        {"quadrants.heic", "", true, 64, 48},
        {"quadrants.bmp", "", true, 64, 48},
        // The stored size, before any turn.
        {"exif-rotated-90.jpg", "", true, 64, 48},
        {"quadrants-two-frames.psd", "[0]", true, 64, 48},
        // "64x4864x48" splits into three pieces: success, size untouched.
        {"quadrants-two-frames.psd", "", true, -7, -9},
        {"no-such-file.png", "", false, -7, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + c.selector);
        int width = -7;
        int height = -9;
        std::string error;
        EXPECT_EQ(GetImageSize(FixturePath(c.fixture).string() + c.selector, width, height, error), c.succeeds);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(error.empty(), c.succeeds) << error;
    }
}

TEST_F(EngineTest, ErrorTextIsReplacedByAReasonAndKeptWithoutOne)
{
    const fs::path input = CopyFixture("quadrants.png", m_inputs.path(), "photo.png");
    std::string error = "earlier text";
    ASSERT_TRUE(ConvertImage(input.string(), (m_outputs / "photo.jpg").string(), error));
    EXPECT_EQ(error, "earlier text");

    EXPECT_FALSE(ConvertImage((m_inputs / "missing.png").string(), (m_outputs / "missing.jpg").string(), error));
    EXPECT_NE(error, "earlier text");
    EXPECT_EQ(error.find("earlier text"), std::string::npos);
    EXPECT_FALSE(error.empty());
}

TEST_F(EngineTest, SuccessOverwritesAnExistingFileEvenTheInputItself)
{
    const fs::path input = CopyFixture("quadrants.jpg", m_inputs.path(), "photo.jpg");
    const fs::path occupied = m_outputs / "photo.png";
    WriteTextFile(occupied, "an older file");
    std::string error;
    ASSERT_TRUE(ConvertImage(input.string(), occupied.string(), error)) << error;
    EXPECT_EQ(DecodedImage(occupied).Format(), "PNG");

    ASSERT_TRUE(CompressImage(input.string(), input.string(), 50, 80, error)) << error;
    DecodedImage replaced(input);
    EXPECT_EQ(replaced.Format(), "JPEG");
    EXPECT_EQ(replaced.Width(), 32u);
    EXPECT_EQ(ListFolder(m_inputs.path()), "photo.jpg");
}

TEST_F(EngineTest, NamesOutsideAsciiConvertBecauseSystemTextIsUtf8)
{
    const fs::path input = CopyFixture("quadrants.png", m_inputs.path(), "фото 写真.png");
    const fs::path output = m_outputs / "фото 写真.jpg";
    std::string error;
    ASSERT_TRUE(ConvertImage(input.string(), output.string(), error)) << error;
    EXPECT_EQ(DecodedImage(output).Format(), "JPEG");
}

TEST_F(EngineTest, RefusesPathsLongerThanTheirBufferInsteadOfCuttingThem)
{
    const std::string longInput = m_inputs.path().string() + "/" + std::string(1100, 'a') + ".png";
    std::string convertError;
    EXPECT_FALSE(ConvertImage(longInput, (m_outputs / "long.jpg").string(), convertError));
    EXPECT_NE(convertError.find("1023 bytes"), std::string::npos) << convertError;

    int width = 0;
    int height = 0;
    std::string sizeError;
    EXPECT_FALSE(GetImageSize(longInput, width, height, sizeError));
    EXPECT_EQ(sizeError, convertError);
    EXPECT_EQ(ListFolder(m_outputs.path()), "");
}

TEST_F(EngineTest, RefusesOutputTypesTheConverterDoesNotOffer)
{
    const fs::path input = CopyFixture("quadrants.png", m_inputs.path(), "photo.png");
    for (const char* name : {"photo.psd", "photo.svg", "photo"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(ConvertImage(input.string(), (m_outputs / name).string(), error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(ListFolder(m_outputs.path()), "");
}

}  // namespace
