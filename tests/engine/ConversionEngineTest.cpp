/*
 * Runs the engine on real image files and decodes the results again to check format, size, colours
 * and metadata. A test usually copies a fixture into the input folder under a name of its choice,
 * converts or compresses it into the output folder, and then inspects both the picture and the
 * folder listing. The return value tells success, the error text may hold a reason or a warning,
 * and the optional report gives the path actually written. The folders belong to one test, so an
 * unexpected file in a listing comes from that test.
 */
#include "ConversionEngine.h"
#include "DecodedImage.h"
#include "EngineFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// The fixture is copied under the given name, so one JPEG file can serve as both photo.jpg and
// photo.jpeg.
struct InputCase {
    const char* fixture;
    const char* name;
};

// The extension goes into the output name, outputFormat is what the engine is asked for, and
// format is the name the decoder gives for the written file.
struct OutputCase {
    std::string extension;
    OutputFormat outputFormat;
    const char* format;
};

const OutputCase kOutputs[] = {
    {"png", OutputFormat::Png, "PNG"}, {"jpg", OutputFormat::Jpeg, "JPEG"}, {"bmp", OutputFormat::Bmp, "BMP"}};

// Normal tab: png, jpg, jpeg, bmp, psd; HEIC tab: heic.
const InputCase kConversionInputs[] = {
    {"quadrants.png", "photo.png"},
    {"quadrants.jpg", "photo.jpg"},
    {"quadrants.jpg", "photo.jpeg"},
    {"quadrants.bmp", "photo.bmp"},
    {"quadrants-two-frames.psd", "photo.psd"},
    {"quadrants.heic", "photo.heic"},
};

// Compression tab: png, jpg, jpeg, bmp.
const InputCase kCompressionInputs[] = {
    {"quadrants.png", "photo.png"},
    {"quadrants.jpg", "photo.jpg"},
    {"quadrants.jpg", "photo.jpeg"},
    {"quadrants.bmp", "photo.bmp"},
};

class EngineTest : public ::testing::Test {
protected:
    // Inputs and outputs have separate folders, so a listing of the second holds what the engine
    // wrote and no copied fixture.
    TempDir m_inputs;
    TempDir m_outputs;
};

TEST_F(EngineTest, ConvertsEveryInputFormatToEveryOutputType)
{
    for (const InputCase& in : kConversionInputs) {
        const fs::path input = CopyFixture(in.fixture, m_inputs.path(), in.name);
        for (const OutputCase& out : kOutputs) {
            SCOPED_TRACE(std::string(in.name) + " -> " + out.extension);
            // The whole input name is kept, giving photo.png.jpg and photo.jpg.jpg. With the stem
            // alone, outputs of different inputs would meet under one name and the engine would
            // number them, failing the path check below.
            const fs::path output = m_outputs / (std::string(in.name) + "." + out.extension);
            std::string error;
            ImageReport report;
            ASSERT_TRUE(ConvertImage(input.string(), output.string(), out.outputFormat, error, &report)) << error;
            EXPECT_EQ(report.outputPath, output.string());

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
    // Six inputs times three outputs makes 18 entries. A leftover temporary file or an extra file
    // per layer would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_outputs.path()), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(std::size(kConversionInputs) * std::size(kOutputs)))
        << "nothing but the outputs: " << ListFolder(m_outputs.path());
}

TEST_F(EngineTest, CompressesEveryInputFormatToEveryOutputTypeAtHalfSize)
{
    for (const InputCase& in : kCompressionInputs) {
        const fs::path input = CopyFixture(in.fixture, m_inputs.path(), in.name);
        for (const OutputCase& out : kOutputs) {
            SCOPED_TRACE(std::string(in.name) + " -> " + out.extension);
            const fs::path output = m_outputs / (std::string(in.name) + "." + out.extension);
            std::string error;
            // The two numbers are the resize percentage and the quality, so 64 x 48 becomes 32 x
            // 24.
            ASSERT_TRUE(CompressImage(input.string(), output.string(), out.outputFormat, 50, 80, error)) << error;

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
    // The values 99 and 100 lie on either side of the boundary: only full quality leaves the
    // metadata in.
    const struct {
        int quality;
        bool keepsExif;
    } cases[] = {{80, false}, {99, false}, {100, true}};

    const fs::path input = CopyFixture("exif-rotated-90.jpg", m_inputs.path(), "rotated.jpg");
    for (const auto& c : cases) {
        SCOPED_TRACE("quality " + std::to_string(c.quality));
        const fs::path output = m_outputs / ("rotated-" + std::to_string(c.quality) + ".jpg");
        std::string error;
        ASSERT_TRUE(CompressImage(input.string(), output.string(), OutputFormat::Jpeg, 50, c.quality, error)) << error;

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
    // The PNG, JPEG and BMP outputs all have to hold turned pixels, so the stored 64 x 48 comes
    // out as 48 x 64 in each.
    for (const OutputCase& out : kOutputs) {
        SCOPED_TRACE(out.extension);
        const fs::path output = m_outputs / ("rotated." + out.extension);
        std::string error;
        ASSERT_TRUE(ConvertImage(input.string(), output.string(), out.outputFormat, error)) << error;

        DecodedImage image(output);
        EXPECT_EQ(image.Width(), 48u);
        EXPECT_EQ(image.Height(), 64u);
        ExpectQuadrants(image, kTurnedQuadrants);
    }
}

TEST_F(EngineTest, TheContentDecidesTheFormatSoAPsdNamedPngGivesItsMergedPicture)
{
    // The name says PNG while the bytes are a PSD. Were the extension believed, the file would
    // fail to read or give its layers as separate frames.
    const fs::path input = CopyFixture("quadrants-two-frames.psd", m_inputs.path(), "layers.png");
    std::string error;
    ASSERT_TRUE(ConvertImage(input.string(), (m_outputs / "layers.jpg").string(), OutputFormat::Jpeg, error)) << error;
    DecodedImage image(m_outputs / "layers.jpg");
    EXPECT_EQ(image.Frames(), 1u);
    ExpectQuadrants(image, kStoredQuadrants);
    EXPECT_EQ(ListFolder(m_outputs.path()), "layers.jpg");
}

TEST_F(EngineTest, TransparencyBecomesWhiteInJpegAndBmpAndStaysInPng)
{
    const fs::path input = CopyFixture("transparent-corner.png", m_inputs.path(), "logo.png");
    const struct {
        const char* extension;
        OutputFormat format;
        Rgb corner;
    } cases[] = {{"jpg", OutputFormat::Jpeg, {255, 255, 255}}, {"bmp", OutputFormat::Bmp, {255, 255, 255}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const fs::path output = m_outputs / (std::string("logo.") + c.extension);
        std::string error;
        ASSERT_TRUE(ConvertImage(input.string(), output.string(), c.format, error)) << error;
        DecodedImage image(output);
        // The point (8,6) lies in the transparent corner and (48,36) in the opaque blue part, so
        // the second check shows that filling the background leaves solid colours alone.
        const Rgb corner = image.Pixel(8, 6);
        EXPECT_NEAR(corner.red, c.corner.red, kColourTolerance);
        EXPECT_NEAR(corner.green, c.corner.green, kColourTolerance);
        EXPECT_NEAR(corner.blue, c.corner.blue, kColourTolerance);
        const Rgb opaque = image.Pixel(48, 36);
        EXPECT_NEAR(opaque.blue, 255, kColourTolerance);
        EXPECT_NEAR(opaque.red, 0, kColourTolerance);
    }
    std::string error;
    ASSERT_TRUE(CompressImage(input.string(), (m_outputs / "small.jpg").string(), OutputFormat::Jpeg, 50, 80, error))
        << error;
    // At half size the corner point (8,6) lies at (4,3).
    EXPECT_NEAR(DecodedImage(m_outputs / "small.jpg").Pixel(4, 3).green, 255, kColourTolerance);
}

TEST_F(EngineTest, HarmlessDecoderWarningsConvertAndAreKeptAsTheReason)
{
    const struct {
        const char* fixture;
        // The warning the decoder gives; empty when it gives none.
        const char* warning;
    } cases[] = {
        {"warning-extraneous-bytes.jpg", "Corrupt JPEG data: 3 extraneous bytes before marker 0xdb"},
        {"warning-jfif-revision-0.jpg", "Warning: unknown JFIF revision number 0.00"},
        {"warning-bad-exif-thumbnail.jpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const fs::path input = CopyFixture(c.fixture, m_inputs.path(), c.fixture);
        const fs::path output = m_outputs / (std::string(c.fixture) + ".png");
        std::string error;
        ImageReport report;
        ASSERT_TRUE(ConvertImage(input.string(), output.string(), OutputFormat::Png, error, &report)) << error;
        // A warning leaves the failure at None, so success is read from the return value and the
        // report, not from an empty error text.
        EXPECT_EQ(report.failure, ImageFailure::None);
        ExpectQuadrants(DecodedImage(output), kStoredQuadrants);
        if (*c.warning)
            EXPECT_EQ(error, std::string(c.warning) + " `" + input.string() + "'");
        else
            EXPECT_EQ(error, "");
    }
}

TEST_F(EngineTest, GetImageSizeReadsTheUprightSizeFromTheHeader)
{
    const struct {
        const char* fixture;
        bool succeeds;
        int width, height;
    } cases[] = {
        {"quadrants.png", true, 64, 48},
        {"quadrants.heic", true, 64, 48},
        {"quadrants.bmp", true, 64, 48},
        // Stored 64 x 48 with orientation 6: shown, and converted, upright.
        {"exif-rotated-90.jpg", true, 48, 64},
        // The merged picture only, not one size per layer.
        {"quadrants-two-frames.psd", true, 64, 48},
        {"no-such-file.png", false, -7, -9},
        {"text-named-jpg.jpg", false, -7, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        // Starting values that no image can have and that differ from each other. The failing rows
        // expect them back, which proves that a failed call writes neither output parameter.
        int width = -7;
        int height = -9;
        std::string error;
        EXPECT_EQ(GetImageSize(FixturePath(c.fixture).string(), width, height, error), c.succeeds);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // The reason must be empty on success and filled on failure, for a missing file as well as
        // for one whose content is no image.
        EXPECT_EQ(error.empty(), c.succeeds) << error;
    }
}

TEST_F(EngineTest, ErrorTextIsReplacedByAReasonAndKeptWithoutOne)
{
    const fs::path input = CopyFixture("quadrants.png", m_inputs.path(), "photo.png");
    // The same string goes through both calls below. Success without a warning leaves it
    // untouched, and a failure replaces it instead of adding to it.
    std::string error = "earlier text";
    ASSERT_TRUE(ConvertImage(input.string(), (m_outputs / "photo.jpg").string(), OutputFormat::Jpeg, error));
    EXPECT_EQ(error, "earlier text");

    EXPECT_FALSE(ConvertImage((m_inputs / "missing.png").string(), (m_outputs / "missing.jpg").string(),
                              OutputFormat::Jpeg, error));
    EXPECT_NE(error, "earlier text");
    EXPECT_EQ(error.find("earlier text"), std::string::npos);
    EXPECT_FALSE(error.empty());
}

TEST_F(EngineTest, NoOutputReplacesAFileNotEvenTheInputItself)
{
    const fs::path input = CopyFixture("quadrants.jpg", m_inputs.path(), "photo.jpg");
    const std::string inputBytes = ReadTextFile(input);
    // The file takes photo.png and the folder takes photo (1).png, so the first free name is photo
    // (2).png. A folder in the way counts as a taken name just like a file.
    WriteTextFile(m_outputs / "photo.png", "an older file");
    fs::create_directory(m_outputs / "photo (1).png");

    const struct {
        const char* what;
        fs::path output;
        OutputFormat format;
        fs::path expected;
    } cases[] = {
        {"a file, then a folder, take the names", m_outputs / "photo.png", OutputFormat::Png,
         m_outputs / "photo (2).png"},
        {"the earlier output of the same name", m_outputs / "photo.png", OutputFormat::Png,
         m_outputs / "photo (3).png"},
        {"the input itself", input, OutputFormat::Jpeg, m_inputs / "photo (1).jpg"},
    };
    // The rows depend on their order: the second asks for the same name as the first and gets
    // number 3 because the first has by then written number 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        ImageReport report;
        ASSERT_TRUE(CompressImage(input.string(), c.output.string(), c.format, 50, 80, error, &report)) << error;
        // The path asked for and the path written can differ, so the report is where a caller
        // learns the real one.
        EXPECT_EQ(report.outputPath, c.expected.string());
        EXPECT_EQ(DecodedImage(c.expected).Width(), 32u);
    }
    EXPECT_EQ(ReadTextFile(m_outputs / "photo.png"), "an older file");
    // The third row names the input as its own output, so the bytes are compared to show that the
    // source was not rewritten.
    EXPECT_EQ(ReadTextFile(input), inputBytes);
    EXPECT_EQ(ListFolder(m_outputs.path()), "photo (1).png photo (2).png photo (3).png photo.png");
    EXPECT_EQ(ListFolder(m_inputs.path()), "photo (1).jpg photo.jpg");
}

TEST_F(EngineTest, NamesOutsideAsciiConvertBecauseSystemTextIsUtf8)
{
    // The path goes in as its raw UTF-8 bytes, with two scripts and a space in one name.
    const fs::path input = CopyFixture("quadrants.png", m_inputs.path(), "фото 写真.png");
    const fs::path output = m_outputs / "фото 写真.jpg";
    std::string error;
    ASSERT_TRUE(ConvertImage(input.string(), output.string(), OutputFormat::Jpeg, error)) << error;
    EXPECT_EQ(DecodedImage(output).Format(), "JPEG");
}

TEST_F(EngineTest, RefusesPathsLongerThanTheirBufferInsteadOfCuttingThem)
{
    // The 1100 letters alone exceed the limit of 1023 bytes, however short the temporary folder's
    // path is.
    const std::string longInput = m_inputs.path().string() + "/" + std::string(1100, 'a') + ".png";
    std::string convertError;
    EXPECT_FALSE(ConvertImage(longInput, (m_outputs / "long.jpg").string(), OutputFormat::Jpeg, convertError));
    // No such file exists, yet the reason speaks of the length, so the length is what gets
    // reported and not a failed open.
    EXPECT_NE(convertError.find("1023 bytes"), std::string::npos) << convertError;

    int width = 0;
    int height = 0;
    std::string sizeError;
    EXPECT_FALSE(GetImageSize(longInput, width, height, sizeError));
    // Measuring and converting refuse the path with the same text, so a caller sees one reason for
    // both.
    EXPECT_EQ(sizeError, convertError);
    EXPECT_EQ(ListFolder(m_outputs.path()), "");
}

TEST_F(EngineTest, RefusesOutputTypesTheConverterDoesNotOffer)
{
    const fs::path input = CopyFixture("quadrants.png", m_inputs.path(), "photo.png");
    // Covers both the None value and a number cast into the enumeration, since the type itself
    // does not stop such a value.
    for (const OutputFormat format : {OutputFormat::None, static_cast<OutputFormat>(7)}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::string error;
        EXPECT_FALSE(ConvertImage(input.string(), (m_outputs / "photo.png").string(), format, error));
        EXPECT_FALSE(error.empty());
    }
    // The output path was usable in both rounds, so an empty folder shows that the refusal came
    // before anything was written.
    EXPECT_EQ(ListFolder(m_outputs.path()), "");
}

}  // namespace
