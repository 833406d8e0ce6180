#include "MagickCommand.h"

#include <wand/MagickWand.h>

#include <cctype>
#include <string_view>

namespace {

// Decoder warnings that mean part of the picture is missing or garbage: the
// data ended early, or the decoder lost its place in it. Every other warning
// (extra bytes between segments, an unknown JFIF revision, odd metadata)
// leaves a complete picture.
constexpr std::string_view kIncompletePicture[] = {
    "premature end", "bad huffman code", "instead of rst", "too few scanlines", "unexpected end-of-file",
};

bool ContainsWithoutCase(std::string_view text, std::string_view part)
{
    if (part.size() > text.size())
        return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < part.size() && std::tolower(static_cast<unsigned char>(text[at + i])) == part[i])
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

bool MeansIncompletePicture(const ExceptionInfo& exception)
{
    if (exception.severity != CorruptImageWarning || !exception.reason)
        return false;
    for (std::string_view part : kIncompletePicture)
        if (ContainsWithoutCase(exception.reason, part))
            return true;
    return false;
}

// The reason and the file it concerns, without the source location that
// ImageMagick appends for its own developers (" @ error/png.c/...").
std::string Describe(const ExceptionInfo& exception)
{
    std::string text = exception.reason ? exception.reason : "";
    if (exception.description && *exception.description)
        text += std::string(text.empty() ? "" : " ") + exception.description;
    const std::string::size_type location = text.find("' @ ");
    if (location != std::string::npos)
        text.erase(location + 1);
    return text;
}

ImageFailure KindOf(const ExceptionInfo& exception)
{
    const std::string text = Describe(exception);
    if (ContainsWithoutCase(text, "no space left") || ContainsWithoutCase(text, "quota exceeded"))
        return ImageFailure::DiskFull;
    if (exception.severity == ResourceLimitError || exception.severity == ResourceLimitWarning ||
        ContainsWithoutCase(text, "exceeds limit"))
        return ImageFailure::TooLarge;
    if (exception.severity == MissingDelegateError || exception.severity == PolicyError)
        return ImageFailure::NotAnImage;
    return ImageFailure::Damaged;
}

// Looks at every exception the command raised, not only the most severe one:
// a harmless warning must not hide one that says the picture is incomplete.
void Judge(const ExceptionInfo& exception, CommandOutcome& outcome)
{
    const ExceptionInfo* decisive = nullptr;
    const ExceptionInfo* firstWarning = nullptr;
    auto* list = static_cast<LinkedListInfo*>(exception.exceptions);
    if (list) {
        ResetLinkedListIterator(list);
        while (auto* entry = static_cast<const ExceptionInfo*>(GetNextValueInLinkedList(list))) {
            if (entry->severity >= ErrorException || MeansIncompletePicture(*entry)) {
                if (!decisive || entry->severity > decisive->severity)
                    decisive = entry;
            } else if (!firstWarning && entry->severity >= WarningException) {
                firstWarning = entry;
            }
        }
    }
    outcome.intact = outcome.status && !decisive;
    if (decisive)
        outcome.failure = KindOf(*decisive);
    else if (!outcome.status)
        outcome.failure = ImageFailure::Damaged;
    const ExceptionInfo* shown = decisive ? decisive : firstWarning;
    if (shown)
        outcome.reason = Describe(*shown);
    else if (exception.reason)
        outcome.reason = Describe(exception);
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
    Judge(*exception, outcome);
    if (text) {
        outcome.text = text;
        DestroyString(text);
    }
    DestroyImageInfo(imageInfo);
    DestroyExceptionInfo(exception);
    return outcome;
}
