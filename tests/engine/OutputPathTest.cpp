#include "OutputPath.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputPath, JoinsFolderBaseNameAndTheExtensionOfTheOutputType)
{
    const struct {
        const wchar_t* input;
        int outputType;
        const wchar_t* expected;
    } cases[] = {
        {L"/media/card/photo.png", 1, L"/out/photo.jpg"},
        // Names are case-sensitive: the base name keeps its spelling.
        {L"/in/Holiday Photo.JPEG", 0, L"/out/Holiday Photo.png"},
        {L"/in/archive.v2.bmp", 2, L"/out/archive.v2.bmp"},
        {L"/in.d/noextension", 1, L"/out/noextension.jpg"},
        {L"/in/фото.heic", 0, L"/out/фото.png"},
        // An unknown type gives no extension; the engine then refuses the path.
        {L"/in/photo.png", 7, L"/out/photo."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.input)));
        EXPECT_EQ(BuildOutputPath(L"/out", c.input, c.outputType), c.expected);
    }
}

}  // namespace
