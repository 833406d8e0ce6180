/*
 * Converts, compresses and measures pictures by running ImageMagick commands on files it has
 * opened itself. Converting and compressing share one path, which checks the request, opens the
 * input, prepares a hidden output, runs the command and publishes the result; they differ only in
 * the function that builds the arguments. Measuring needs no output stage: it runs identify and
 * parses the printed text. Failure kinds reach the caller through the optional report, and reasons
 * through the error text.
 */
#include "ConversionEngine.h"

#include "CommandVectors.h"
#include "InputImage.h"
#include "MagickArguments.h"
#include "MagickCommand.h"
#include "MagickRuntime.h"
#include "StagedOutput.h"
#include "StringUtils.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace {

constexpr char kNotStarted[] = "ImageMagick is not started with the converter's security policy";
constexpr char kPathTooLong[] = "the path is longer than 1023 bytes";
// Compared as a prefix, so whatever ImageMagick adds after these words does not matter.
constexpr char kNothingDecoded[] = "no images defined";

// EXIF orientations 5 to 8 store the picture turned a quarter; ImageMagick
// names them so.
constexpr std::string_view kQuarterTurns[] = {"LeftTop", "RightTop", "RightBottom", "LeftBottom"};

using VectorBuilder = std::function<MagickArguments(const std::string& input, const std::string& output, bool flatten)>;

// Returns false in every case, so a caller can record the failure and leave in one statement. The
// report may be null, as it is for size queries.
bool Fail(std::string& errorText, ImageReport* report, ImageFailure failure, const std::string& reason)
{
    errorText = reason;
    if (report)
        report->failure = failure;
    return false;
}

// The strict comparison leaves one byte of the buffer for the terminating null.
bool Fits(const std::string& path)
{
    return path.size() < MagickArguments::kPathBufferSize;
}

// Puts the user's name back where ImageMagick's reason shows the descriptor
// path ("/proc/self/fd/7" but not the start of "/proc/self/fd/71").
void NameDescriptor(std::string& text, const std::string& descriptorPath, const std::string& name)
{
    std::string::size_type at = 0;
    while ((at = text.find(descriptorPath, at)) != std::string::npos) {
        const std::string::size_type end = at + descriptorPath.size();
        if (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
            // A digit here means a longer descriptor number, so the search resumes behind the
            // match without replacing it.
            at = end;
            continue;
        }
        text.replace(at, descriptorPath.size(), name);
        // Skipping the inserted name keeps the loop finite even when that name itself contains the
        // descriptor path.
        at += name.size();
    }
}

// Runs the convert command `build` makes between the opened input and a hidden
// file beside the output, and publishes that file only when the command came
// through intact.
bool RunStagedConvert(const std::string& input, const std::string& output, OutputFormat format,
                      const VectorBuilder& build, std::string& errorText, ImageReport* report,
                      const std::string& scratchTag)
{
    // These checks come before any file is opened, so a refused request leaves nothing behind.
    if (FormatName(format).empty())
        return Fail(errorText, report, ImageFailure::Other, "the output format must be PNG, JPEG or BMP");
    if (!MagickRuntime::IsActive())
        return Fail(errorText, report, ImageFailure::Other, kNotStarted);
    if (!Fits(input) || !Fits(output))
        return Fail(errorText, report, ImageFailure::Other, kPathTooLong);

    std::string reason;
    ImageFailure failure = ImageFailure::None;
    InputImage source(AnsiToUtf8(input));
    if (!source.Open(reason, failure))
        return Fail(errorText, report, failure, reason);
    // Both the source and the stage must outlive the command, because the names given to
    // ImageMagick refer to descriptors they hold.
    StagedOutput stage(AnsiToUtf8(output), scratchTag);
    if (!stage.Prepare(reason, failure))
        return Fail(errorText, report, failure, reason);

    // PNG can store transparency, so it alone is not flattened.
    const bool flatten = format != OutputFormat::Png;
    MagickArguments arguments = build(source.MagickName(), stage.MagickName(format), flatten);
    CommandOutcome outcome = RunMagickCommand(MagickTool::Convert, arguments);
    // Both replacements happen before the reason is used, so the text copied to the caller shows
    // the paths the caller passed in.
    NameDescriptor(outcome.reason, source.DescriptorPath(), input);
    NameDescriptor(outcome.reason, stage.DescriptorPath(), output);
    if (!outcome.intact) {
        // A full disk takes precedence over the kind the command reported, since it is the cause
        // the user can act on.
        const ImageFailure kind = stage.IsOutOfSpace() ? ImageFailure::DiskFull : outcome.failure;
        // Some decoders give up without a word; convert then only says it
        // has nothing to write, which names the wrong file.
        if (outcome.reason.empty() || outcome.reason.rfind(kNothingDecoded, 0) == 0)
            outcome.reason = "no picture could be decoded from `" + input + "'";
        return Fail(errorText, report, kind, outcome.reason);
    }
    // Publishing can still fail after an intact command, and then supplies its own reason and
    // kind.
    if (!stage.Publish(format, reason, failure))
        return Fail(errorText, report, failure, reason);
    // A reason left after success is a warning; when there is none, the caller's text stays
    // untouched.
    if (!outcome.reason.empty())
        errorText = outcome.reason;
    if (report) {
        report->failure = ImageFailure::None;
        // Taken from the stage, not from the output argument, because the published name may
        // differ from the requested one.
        report->outputPath = stage.PublishedPath();
    }
    return true;
}

// Parsing stops at the first character that is not part of the number, and text without a number
// gives 0. Values outside the range of int are clamped to its limits instead of wrapping.
int LeadingInteger(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

bool IsQuarterTurn(std::string_view orientation)
{
    for (std::string_view turn : kQuarterTurns)
        if (orientation == turn)
            return true;
    return false;
}

}  // namespace

bool ConvertImage(const std::string& input, const std::string& output, OutputFormat format, std::string& errorText,
                  ImageReport* report, const std::string& scratchTag)
{
    return RunStagedConvert(input, output, format, ConvertVector, errorText, report, scratchTag);
}

bool CompressImage(const std::string& input, const std::string& output, OutputFormat format, int resizePercent,
                   int quality, std::string& errorText, ImageReport* report, const std::string& scratchTag)
{
    // Capturing by reference works because the builder is called before RunStagedConvert returns,
    // while the percentage and quality are still alive.
    return RunStagedConvert(
        input, output, format,
        [&](const std::string& in, const std::string& out, bool flatten) {
            return CompressVector(in, out, resizePercent, quality, flatten);
        },
        errorText, report, scratchTag);
}

bool GetImageSize(const std::string& input, int& width, int& height, std::string& errorText)
{
    if (!MagickRuntime::IsActive())
        return Fail(errorText, nullptr, ImageFailure::Other, kNotStarted);
    if (!Fits(input))
        return Fail(errorText, nullptr, ImageFailure::Other, kPathTooLong);
    std::string reason;
    ImageFailure failure = ImageFailure::None;
    InputImage source(AnsiToUtf8(input));
    if (!source.Open(reason, failure))
        return Fail(errorText, nullptr, failure, reason);

    MagickArguments arguments = SizeVector(source.MagickName());
    CommandOutcome outcome = RunMagickCommand(MagickTool::Identify, arguments);
    NameDescriptor(outcome.reason, source.DescriptorPath(), input);
    if (!outcome.reason.empty())
        errorText = outcome.reason;
    // The status decides here, where a conversion asks for an intact outcome; a reason may
    // therefore be set although the size is still read.
    if (!outcome.status)
        return false;

    std::vector<std::string> frames;
    std::vector<std::string> fields;
    std::vector<std::string> size;
    // The order of the tests matters: each first element is read only after the count before it
    // has matched. Any other shape, such as two lines from a picture with two frames, still counts
    // as success but leaves width and height alone.
    if (SplitString(outcome.text, "\n", frames) != 1 || SplitString(frames[0], " ", fields) != 2 ||
        SplitString(fields[0], "x", size) != 2)
        return true;
    // For a quarter turn the sides swap: "4000x3000 RightTop" gives width 3000 and height 4000.
    const bool turned = IsQuarterTurn(fields[1]);
    width = LeadingInteger(turned ? size[1] : size[0]);
    height = LeadingInteger(turned ? size[0] : size[1]);
    return true;
}
