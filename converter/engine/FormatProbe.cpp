/*
 * Pings a file through ImageMagick, returns the recognised format name and releases what it
 * acquired.
 */
#include "FormatProbe.h"

#include <wand/MagickWand.h>

std::string PingImageFormat(const std::string& path)
{
    ExceptionInfo* exception = AcquireExceptionInfo();
    ImageInfo* imageInfo = AcquireImageInfo();
    CopyMagickString(imageInfo->filename, path.c_str(), MaxTextExtent);

    std::string format;
    Image* image = PingImage(imageInfo, exception);
    if (image) {
        // Warnings still yield a name; an error leaves it empty even when an image came back.
        if (exception->severity < ErrorException)
            format = image->magick;
        DestroyImageList(image);
    }
    DestroyImageInfo(imageInfo);
    DestroyExceptionInfo(exception);
    return format;
}
