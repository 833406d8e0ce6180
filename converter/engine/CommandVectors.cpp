/*
 * Builds the argument lists for converting, compressing and measuring a picture, in the order in
 * which ImageMagick is to read them. The two that write a file share one helper for the flattening
 * options and the output name.
 */
#include "CommandVectors.h"

namespace {

// The background colour has to be set before "-alpha remove", which blends transparent parts
// against it. The output goes last because convert takes its final argument as the file to write.
void AddOutput(MagickArguments& arguments, const std::string& output, bool flatten)
{
    if (flatten) {
        arguments.AddOption("-background");
        arguments.AddOption("white");
        arguments.AddOption("-alpha");
        arguments.AddOption("remove");
    }
    arguments.AddPath(output);
}

}  // namespace

MagickArguments ConvertVector(const std::string& input, const std::string& output, bool flatten)
{
    MagickArguments arguments("Morphix");
    arguments.AddPath(input);
    arguments.AddOption("-auto-orient");
    AddOutput(arguments, output, flatten);
    return arguments;
}

MagickArguments CompressVector(const std::string& input, const std::string& output, int resizePercent, int quality,
                               bool flatten)
{
    MagickArguments arguments("convert");
    // Only exactly 100 comes here; 99 already adds "-strip" and "-quality 99".
    if (quality == 100) {
        arguments.AddPath(input);
        arguments.AddOption("-auto-orient");
        arguments.AddOption("-resize");
        arguments.AddPercentage(resizePercent);
    } else {
        arguments.AddOption("-resize");
        arguments.AddPercentage(resizePercent);
        arguments.AddOption("-strip");
        arguments.AddOption("-quality");
        arguments.AddInteger(quality);
        arguments.AddPath(input);
        arguments.AddOption("-auto-orient");
    }
    AddOutput(arguments, output, flatten);
    return arguments;
}

MagickArguments SizeVector(const std::string& input)
{
    MagickArguments arguments("identify");
    arguments.AddOption("-ping");
    arguments.AddOption("-format");
    // The space and the newline are what GetImageSize splits on, as in "640x480 TopLeft".
    arguments.AddOption("%wx%h %[orientation]\n");
    arguments.AddPath(input);
    return arguments;
}
