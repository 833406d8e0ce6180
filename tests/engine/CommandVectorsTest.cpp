/*
 * Checks the argument lists built for converting, compressing and measuring an image, word for
 * word and in order. The builders return the list by value, and Fits tells whether the paths given
 * were short enough for their buffers. Nothing is run here.
 */
#include "CommandVectors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the raw pointers into strings while the by-value argument is still alive, so the result
// does not depend on its buffers.
std::vector<std::string> Texts(MagickArguments arguments)
{
    char** vector = arguments.Vector();
    return std::vector<std::string>(vector, vector + arguments.Count());
}

using Vector = std::vector<std::string>;

TEST(CommandVectors, AreTheCommandLinesOfAShellUser)
{
    // Quality decides more than one option: 100 gives neither -strip nor -quality, while 99 gives
    // both and puts the resize ahead of the input path.
    const struct {
        const char* what;
        MagickArguments arguments;
        Vector expected;
    } cases[] = {
        {"convert",
         ConvertVector("/in/a.png", "/out/a.png", false),
         {"Morphix", "/in/a.png", "-auto-orient", "/out/a.png"}},
        {"convert, flattened",
         ConvertVector("/in/a.png", "/out/a.jpg", true),
         {"Morphix", "/in/a.png", "-auto-orient", "-background", "white", "-alpha", "remove", "/out/a.jpg"}},
        {"compress, quality 100 keeps metadata",
         CompressVector("/in/a.jpg", "/out/a.jpg", 50, 100, false),
         {"convert", "/in/a.jpg", "-auto-orient", "-resize", "50%", "/out/a.jpg"}},
        {"compress, quality 99 strips",
         CompressVector("/in/a.jpg", "/out/a.bmp", 80, 99, true),
         {"convert", "-resize", "80%", "-strip", "-quality", "99", "/in/a.jpg", "-auto-orient", "-background", "white",
          "-alpha", "remove", "/out/a.bmp"}},
        {"size",
         SizeVector("/in/a.psd[0]"),
         {"identify", "-ping", "-format", "%wx%h %[orientation]\n", "/in/a.psd[0]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Texts(c.arguments), c.expected);
        EXPECT_TRUE(c.arguments.Fits());
    }
}

TEST(CommandVectors, APathFitsItsBufferUpTo1023Bytes)
{
    // Both paths may be at the limit together. One byte more in the input alone is enough to fail,
    // as the short output path shows.
    const std::string longest(1023, 'p');
    EXPECT_TRUE(ConvertVector(longest, longest, true).Fits());
    EXPECT_FALSE(ConvertVector(longest + "p", "/out/a.jpg", true).Fits());
    EXPECT_FALSE(SizeVector(longest + "p").Fits());
}

}  // namespace
