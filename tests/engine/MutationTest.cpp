// Randomly damaged copies of valid images, run through the engine in this one
// process: nothing may crash it, and every call must end either with a
// complete output of the right format or with no output at all.
#include "ConversionEngine.h"
#include "DecodedImage.h"
#include "EngineFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A valid image to start from and the extension its damaged copies get. offeredForCompression
// decides whether every second copy goes through CompressImage; the PSD and HEIC seeds go through
// ConvertImage alone.
struct Seed {
    const char* fixture;
    const char* extension;
    bool offeredForCompression;
};

const Seed kSeeds[] = {
    {"quadrants.png", "png", true},    {"quadrants.jpg", "jpg", true},
    {"quadrants.bmp", "bmp", true},    {"quadrants-two-frames.psd", "psd", false},
    {"quadrants.heic", "heic", false},
};
constexpr int kCasesPerSeed = 104;  // 520 damaged files in all

// outputFormat is what the engine is asked for, and format is the name DecodedImage must report
// for the file that comes out.
struct OutputType {
    const char* extension;
    OutputFormat outputFormat;
    const char* format;
};
const OutputType kOutputTypes[] = {
    {"png", OutputFormat::Png, "PNG"}, {"jpg", OutputFormat::Jpeg, "JPEG"}, {"bmp", OutputFormat::Bmp, "BMP"}};

using Bytes = std::vector<char>;

Bytes ReadBytes(const fs::path& file)
{
    const std::string text = ReadTextFile(file);
    return Bytes(text.begin(), text.end());
}

// Draws from 0 to limit - 1. A limit of 0 gives 0 without a draw, because limit - 1 would wrap
// round to the largest size_t.
std::size_t Below(std::mt19937& random, std::size_t limit)
{
    return limit == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, limit - 1)(random);
}

// One of the kinds of damage real files suffer: bit rot, cut downloads,
// zeroed sectors, repeated blocks, and header fields set to absurd sizes.
Bytes Damage(Bytes bytes, std::mt19937& random)
{
    // The caller has to pass at least one byte. With none, case 2 would still get a length of 1
    // and write past the end.
    switch (Below(random, 5)) {
    case 0:
        for (std::size_t n = 1 + Below(random, 8); n > 0; --n)
            bytes[Below(random, bytes.size())] = static_cast<char>(Below(random, 256));
        break;
    case 1:
        // The new length is 0 to size - 1, so at least one byte goes and the file can end up
        // empty.
        bytes.resize(Below(random, bytes.size()));
        break;
    case 2: {
        const std::size_t start = Below(random, bytes.size());
        // The length stays within what is left: with 10 bytes from start to the end it is 1 to 10,
        // and with 1000 it is 1 to 64.
        const std::size_t length = 1 + Below(random, std::min<std::size_t>(64, bytes.size() - start));
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), length, Below(random, 2) ? '\xFF' : '\0');
        break;
    }
    case 3: {
        const std::size_t start = Below(random, bytes.size());
        const std::size_t length = 1 + Below(random, std::min<std::size_t>(256, bytes.size() - start));
        // Copied out first, because insert must not be given a range from the vector it is
        // growing.
        const Bytes block(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                          bytes.begin() + static_cast<std::ptrdiff_t>(start + length));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(Below(random, bytes.size())), block.begin(),
                     block.end());
        break;
    }
    default: {
        const std::uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 0x10000, 0xFFFF};
        const std::uint32_t value = extremes[Below(random, std::size(extremes))];
        const std::size_t at = Below(random, bytes.size() > 4 ? bytes.size() - 4 : 0);
        // Writes the value with its highest byte first, so 0x10000 becomes 00 01 00 00. The bound
        // on the index matters for files of fewer than four bytes.
        for (int i = 0; i < 4 && at + static_cast<std::size_t>(i) < bytes.size(); ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * (3 - i)));
        break;
    }
    }
    return bytes;
}

TEST(EngineMutation, DamagedFilesNeverCrashAndNeverLeavePartialOutputs)
{
    std::mt19937 random(20240611);  // fixed, so a failure can be replayed
    TempDir inputs;
    TempDir outputs;
    int cases = 0;
    int converted = 0;
    std::vector<std::string> expectedOutputs;

    for (const Seed& seed : kSeeds) {
        const Bytes original = ReadBytes(FixturePath(seed.fixture));
        ASSERT_FALSE(original.empty()) << seed.fixture;
        for (int n = 0; n < kCasesPerSeed; ++n, ++cases) {
            const std::string stem = "case-" + std::to_string(cases);
            const fs::path input = inputs / (stem + "." + seed.extension);
            // All damage is drawn from one generator, so one draw more or fewer changes the cases
            // after it, and a replay has to run from the first.
            const Bytes damaged = Damage(original, random);
            WriteTextFile(input, std::string_view(damaged.data(), damaged.size()));

            // cases runs on across the seeds, so the type cycles without a break: the second seed
            // starts at case 104, and 104 % 3 = 2 makes that one a BMP.
            const OutputType& type = kOutputTypes[static_cast<std::size_t>(cases) % std::size(kOutputTypes)];
            const fs::path output = outputs / (stem + "." + type.extension);
            SCOPED_TRACE(input.filename().string() + " -> " + output.filename().string());

            std::string error;
            const bool compress = seed.offeredForCompression && n % 2 == 1;
            const bool succeeded =
                compress ? CompressImage(input.string(), output.string(), type.outputFormat, 50, 80, error)
                         : ConvertImage(input.string(), output.string(), type.outputFormat, error);
            if (succeeded) {
                ++converted;
                expectedOutputs.push_back(output.filename().string());
                DecodedImage image(output);
                ASSERT_TRUE(image.IsValid());
                EXPECT_EQ(image.Format(), type.format);
                EXPECT_GT(image.Width(), 0u);
            } else {
                EXPECT_FALSE(error.empty());
                EXPECT_FALSE(fs::exists(output));
            }

            // The result is ignored: this call only has to return without a crash.
            int width = 0;
            int height = 0;
            GetImageSize(input.string(), width, height, error);
        }
    }

    // ListFolder gives sorted names with blanks between them, so the expected text is built the
    // same way. The order is by characters: case-10.jpg comes before case-2.bmp.
    std::sort(expectedOutputs.begin(), expectedOutputs.end());
    std::string expectedListing;
    for (const std::string& name : expectedOutputs)
        expectedListing += (expectedListing.empty() ? "" : " ") + name;
    EXPECT_EQ(ListFolder(outputs.path()), expectedListing) << "a partial or temporary file was left behind";
    RecordProperty("cases", cases);
    RecordProperty("converted", converted);
    std::printf("%d damaged files, %d converted, %d refused\n", cases, converted, cases - converted);
}

}  // namespace
