/*
 * Runs IsCompleteImageFile over a table of files and claimed formats and compares each answer with
 * the expected one.
 */
#include "ImageFileCheck.h"
#include "EngineFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ImageFileCheck, AcceptsOnlyCompleteFilesOfTheExpectedFormat)
{
    TempDir folder;
    const std::string bmp = ReadTextFile(FixturePath("quadrants.bmp"));
    // The first bytes stay intact, so a look at the signature alone would still take this file for
    // a whole BMP.
    WriteTextFile(folder / "cut.bmp", bmp.substr(0, bmp.size() - 10));
    const std::string jpeg = ReadTextFile(FixturePath("quadrants.jpg"));
    // The picture itself is whole here; the four bytes after it are what must get it refused.
    WriteTextFile(folder / "trailing-garbage.jpg", jpeg + "junk");

    // The same PNG passes as Png and fails as Jpeg and as None, so the answer depends on the
    // claimed format as well as on the content.
    const struct {
        std::filesystem::path file;
        OutputFormat format;
        bool complete;
    } cases[] = {
        {FixturePath("quadrants.png"), OutputFormat::Png, true},
        {FixturePath("quadrants.jpg"), OutputFormat::Jpeg, true},
        {FixturePath("quadrants.bmp"), OutputFormat::Bmp, true},
        {FixturePath("quadrants.png"), OutputFormat::Jpeg, false},
        {FixturePath("quadrants.jpg"), OutputFormat::Bmp, false},
        {FixturePath("truncated.png"), OutputFormat::Png, false},
        {FixturePath("truncated.jpg"), OutputFormat::Jpeg, false},
        {folder / "cut.bmp", OutputFormat::Bmp, false},
        {folder / "trailing-garbage.jpg", OutputFormat::Jpeg, false},
        {FixturePath("svg-named-png.png"), OutputFormat::Png, false},
        {FixturePath("zero-byte.png"), OutputFormat::Png, false},
        {folder / "missing.png", OutputFormat::Png, false},
        {FixturePath("quadrants.png"), OutputFormat::None, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " as " + FormatName(c.format));
        EXPECT_EQ(IsCompleteImageFile(c.file.string(), c.format), c.complete);
    }
}

}  // namespace
