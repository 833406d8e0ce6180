#include "MagickCommand.h"

#include <wand/MagickWand.h>

namespace {

bool IsIntact(ExceptionType severity)
{
    return severity < ErrorException && severity != CorruptImageWarning;
}

}  // namespace

CommandOutcome RunMagickCommand(MagickTool tool, MagickArguments& arguments)
{
    ExceptionInfo* exception = AcquireExceptionInfo();
    ImageInfo* imageInfo = AcquireImageInfo();
    char* text = nullptr;

    MagickBooleanType status = MagickFalse;
    if (tool == MagickTool::Convert)
        status = ConvertImageCommand(imageInfo, arguments.Count(), arguments.Vector(), nullptr, exception);
    else
        status = IdentifyImageCommand(imageInfo, arguments.Count(), arguments.Vector(), &text, exception);

    CommandOutcome outcome;
    outcome.status = status != MagickFalse;
    outcome.intact = outcome.status && IsIntact(exception->severity);
    if (exception->reason)
        outcome.reason = exception->reason;
    if (text) {
        outcome.text = text;
        DestroyString(text);
    }
    DestroyImageInfo(imageInfo);
    DestroyExceptionInfo(exception);
    return outcome;
}
