#include "CommandVectors.h"

MagickArguments ConvertVector(const std::string& input, const std::string& output)
{
    MagickArguments arguments("Morphix");
    arguments.AddPath(input);
    arguments.AddOption("-auto-orient");
    arguments.AddPath(output);
    return arguments;
}

MagickArguments CompressVector(const std::string& input, const std::string& output, int resizePercent, int quality)
{
    MagickArguments arguments("convert");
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
    arguments.AddPath(output);
    return arguments;
}

MagickArguments SizeVector(const std::string& input)
{
    MagickArguments arguments("identify");
    arguments.AddOption("-ping");
    arguments.AddOption("-format");
    arguments.AddOption("%wx%h");
    arguments.AddPath(input);
    return arguments;
}
