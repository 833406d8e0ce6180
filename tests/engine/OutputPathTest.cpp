#include "OutputPath.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputPath, JoinsFolderBaseNameAndTheExtensionOfTheOutputType)
{
    const struct {
        const wchar_t* input;
        OutputFormat format;
        const wchar_t* expected;
    } cases[] = {
        {L"/media/card/photo.png", OutputFormat::Jpeg, L"/out/photo.jpg"},
        // Names are case-sensitive: the base name keeps its spelling.
        {L"/in/Holiday Photo.JPEG", OutputFormat::Png, L"/out/Holiday Photo.png"},
        {L"/in/archive.v2.bmp", OutputFormat::Bmp, L"/out/archive.v2.bmp"},
        {L"/in.d/noextension", OutputFormat::Jpeg, L"/out/noextension.jpg"},
        {L"/in/фото.heic", OutputFormat::Png, L"/out/фото.png"},
        // An unknown type gives no extension; the engine then refuses the path.
        {L"/in/photo.png", static_cast<OutputFormat>(7), L"/out/photo."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.input)));
        EXPECT_EQ(BuildOutputPath(L"/out", c.input, c.format), c.expected);
    }
}

}  // namespace
