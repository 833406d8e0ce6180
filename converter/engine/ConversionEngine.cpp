#include "ConversionEngine.h"

#include "CommandVectors.h"
#include "MagickArguments.h"
#include "MagickCommand.h"
#include "MagickRuntime.h"
#include "OutputFormat.h"
#include "StagedOutput.h"
#include "StringUtils.h"

#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr char kNotStarted[] = "ImageMagick is not started with the converter's security policy";
constexpr char kPathTooLong[] = "the path is longer than 1023 bytes";

bool Fail(std::string& errorText, const std::string& reason)
{
    errorText = reason;
    return false;
}

void TakeReason(const CommandOutcome& outcome, std::string& errorText)
{
    if (!outcome.reason.empty())
        errorText = outcome.reason;
}

// Runs a convert command whose vector `build` makes around the scratch path it
// is given, and publishes the scratch file only when the command came through
// intact.
bool RunStagedConvert(const std::string& output, const std::function<MagickArguments(const std::string&)>& build,
                      std::string& errorText)
{
    const OutputFormat format = OutputFormatOf(output);
    if (format == OutputFormat::None)
        return Fail(errorText, "the output must end with .png, .jpg, .jpeg or .bmp");
    if (!MagickRuntime::IsActive())
        return Fail(errorText, kNotStarted);

    StagedOutput stage(output);
    std::string reason;
    if (!stage.Prepare(reason))
        return Fail(errorText, reason);
    MagickArguments arguments = build(stage.ScratchPath());
    if (!arguments.Fits())
        return Fail(errorText, kPathTooLong);

    CommandOutcome outcome = RunMagickCommand(MagickTool::Convert, arguments);
    // The reason names the file ImageMagick saw; the caller knows only the output.
    ReplaceAll(outcome.reason, stage.ScratchPath(), output);
    TakeReason(outcome, errorText);
    if (!outcome.intact)
        return false;
    if (!stage.Publish(format, reason))
        return Fail(errorText, reason);
    return true;
}

int LeadingInteger(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

bool ConvertImage(const std::string& input, const std::string& output, std::string& errorText)
{
    return RunStagedConvert(
        output, [&](const std::string& scratch) { return ConvertVector(AnsiToUtf8(input), scratch); }, errorText);
}

bool CompressImage(const std::string& input, const std::string& output, int resizePercent, int quality,
                   std::string& errorText)
{
    return RunStagedConvert(
        output,
        [&](const std::string& scratch) { return CompressVector(AnsiToUtf8(input), scratch, resizePercent, quality); },
        errorText);
}

bool GetImageSize(const std::string& input, int& width, int& height, std::string& errorText)
{
    if (!MagickRuntime::IsActive())
        return Fail(errorText, kNotStarted);
    MagickArguments arguments = SizeVector(AnsiToUtf8(input));
    if (!arguments.Fits())
        return Fail(errorText, kPathTooLong);

    const CommandOutcome outcome = RunMagickCommand(MagickTool::Identify, arguments);
    TakeReason(outcome, errorText);
    if (!outcome.status)
        return false;
    std::vector<std::string> pieces;
    if (SplitString(outcome.text, "x", pieces) == 2) {
        width = LeadingInteger(pieces[0]);
        height = LeadingInteger(pieces[1]);
    }
    return true;
}
