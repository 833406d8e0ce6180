/*
 * Writes a small JPEG into a temporary folder of its own, converts it to each listed format and
 * removes the folder. Failures are dropped without a word, since the results themselves are not
 * wanted, only what gets loaded on the way.
 */
#include "EngineWarmUp.h"

#include "ConversionEngine.h"
#include "SpecialFolders.h"
#include "StagedOutput.h"
#include "TextEncoding.h"

#include <wand/MagickWand.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool WriteSamplePicture(const std::string& path)
{
    MagickWand* wand = NewMagickWand();
    PixelWand* grey = NewPixelWand();
    PixelSetColor(grey, "#808080");
    // The chain stops at the first step that fails, and both wands are destroyed either way.
    const bool written = MagickNewImage(wand, 64, 48, grey) == MagickTrue &&
                         MagickSetImageFormat(wand, "JPEG") == MagickTrue &&
                         MagickWriteImage(wand, path.c_str()) == MagickTrue;
    DestroyPixelWand(grey);
    DestroyMagickWand(wand);
    return written;
}

}  // namespace

void WarmUpEngine()
{
    std::string folder = platform::WideToUtf8(platform::GetTemporaryFolder()) + "pictavo-warm-up-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so from here on the string holds the real
    // folder name.
    if (!mkdtemp(folder.data()))
        return;
    const std::string sample = folder + "/sample.jpg";
    if (WriteSamplePicture(sample)) {
        for (OutputFormat format : {OutputFormat::Jpeg, OutputFormat::Png, OutputFormat::Bmp}) {
            std::string ignored;
            // The name carries the format's number and no ending; the format is handed to
            // ConvertImage separately.
            const std::string output = folder + "/output" + std::to_string(static_cast<int>(format));
            ConvertImage(sample, output, format, ignored, nullptr, StagedOutput::NewScratchTag());
        }
    }
    std::error_code ignored;
    // The error_code form reports a failed removal instead of throwing, so it cannot stop the
    // engine from starting.
    std::filesystem::remove_all(folder, ignored);
}
