#pragma once

#include "OutputFormat.h"

#include <string>

// Lets a command write into a hidden file beside the output path (same folder,
// same extension) and moves that file into place only once it is complete, so
// nothing half-written ever shows at the output path. Whatever is not
// published is deleted, together with the files ImageMagick writes instead of
// the requested one for an image of several frames ("<name>-0.png", ...).
// A file that is replaced survives a power cut whole, old or new; a new output
// may then be missing or empty.
class StagedOutput {
public:
    explicit StagedOutput(const std::string& outputPath);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Reserves the hidden file; false with a reason when the output folder
    // does not allow it (missing, not a folder, not writable).
    bool Prepare(std::string& reason);
    // Where the command writes.
    const std::string& ScratchPath() const { return m_scratchPath; }
    // Renames the scratch file over the output path, but only when it is a
    // complete file of `format`.
    bool Publish(OutputFormat format, std::string& reason);

private:
    bool MoveIntoPlace(std::string& reason);
    void RemoveFrameFiles() const;

    std::string m_outputPath;
    std::string m_folder;
    std::string m_scratchName;
    std::string m_extension;
    std::string m_scratchPath;
    bool m_published = false;
};
