/*
 * Picks the conversion engine's call by the request's kind and gathers its outcome into an answer.
 * Converting and compressing report through an ImageReport, whose failure and output path are
 * copied over at the end. A size request fills the width and height directly and skips that copy,
 * so its failure number stays 0 even when it did not succeed.
 */
#include "EngineRequestRunner.h"

#include "ConversionEngine.h"

EngineAnswer UnknownRequestAnswer()
{
    EngineAnswer answer;
    // The succeeded flag keeps its default of false.
    answer.failure = static_cast<std::int32_t>(ImageFailure::Other);
    answer.errorText = "unknown engine request";
    return answer;
}

EngineAnswer RunEngineRequest(const EngineRequest& request)
{
    EngineAnswer answer;
    ImageReport report;
    switch (request.kind) {
    case EngineRequestKind::Convert:
        answer.succeeded =
            ConvertImage(request.input, request.output, request.format, answer.errorText, &report, request.scratchTag);
        break;
    case EngineRequestKind::Compress:
        answer.succeeded = CompressImage(request.input, request.output, request.format, request.resizePercent,
                                         request.quality, answer.errorText, &report, request.scratchTag);
        break;
    case EngineRequestKind::Size:
        answer.succeeded = GetImageSize(request.input, answer.width, answer.height, answer.errorText);
        return answer;
    default:
        return UnknownRequestAnswer();
    }
    answer.failure = static_cast<std::int32_t>(report.failure);
    answer.outputPath = report.outputPath;
    return answer;
}
