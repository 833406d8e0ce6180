#pragma once

#include "ImageFailure.h"
#include "OutputFormat.h"

#include <string>

// Lets a command write into a hidden file beside the output path (same folder,
// same extension) and moves that file into place only once it is complete, so
// nothing half-written ever shows at the output path. Whatever is not
// published is deleted.
//
// No output ever replaces a file: when the output's name is taken (an earlier
// output, another file of the same run, the input itself), the file is
// published as "<name> (1).<ext>", "<name> (2).<ext>", ... instead. The name
// is claimed by the rename itself, so two writers never take the same one.
// After a power cut a new output may be missing or empty; no existing file is
// ever at risk.
class StagedOutput {
public:
    // scratchTag names the hidden file (".pictavo-<tag>.<ext>"); empty for a
    // random one. A caller that may have to clean up after an operation killed
    // midway chooses the tag, so it knows the name without being told.
    explicit StagedOutput(const std::string& outputPath, std::string scratchTag = {});
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Creates the hidden file; false with a reason when the output folder
    // does not allow it (missing, not a folder, not writable, full).
    bool Prepare(std::string& reason, ImageFailure& failure);
    // The open hidden file as ImageMagick is to write it ("PNG:/proc/self/
    // fd/9"): the output folder's name never passes through its parser.
    std::string MagickName(OutputFormat format) const;
    // The descriptor path inside MagickName.
    std::string DescriptorPath() const;
    // Moves the hidden file to the first free output name, but only when it
    // is a complete file of `format`.
    bool Publish(OutputFormat format, std::string& reason, ImageFailure& failure);
    // Where Publish put the file.
    const std::string& PublishedPath() const { return m_publishedPath; }
    // Whether the output's file system has run out of space, which a failed
    // write may not say itself.
    bool IsOutOfSpace() const;

    // A fresh random tag, and the hidden file that a tag names for outputPath.
    static std::string NewScratchTag();
    static std::string ScratchPathFor(const std::string& outputPath, const std::string& scratchTag);

private:
    bool MoveToFreeName(std::string& reason, ImageFailure& failure);

    std::string m_outputPath;
    std::string m_folder;
    std::string m_extension;
    std::string m_scratchTag;
    std::string m_scratchPath;
    std::string m_publishedPath;
    int m_file = -1;
};
