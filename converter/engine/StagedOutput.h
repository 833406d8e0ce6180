#pragma once

#include "OutputFormat.h"

#include <string>

// Lets a command write its file into a hidden folder made beside the output
// path, and moves the file into place only once it is complete. Whatever else
// the command left in that folder (a multi-frame image is written as
// "image-0.png", "image-1.png", ...) goes away with the folder, so nothing
// half-written ever shows at the output path and no stray file stays behind.
class StagedOutput {
public:
    explicit StagedOutput(const std::string& outputPath);
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Creates the hidden folder; false with a reason when the output folder
    // does not allow it (missing, not a folder, not writable).
    bool Prepare(std::string& reason);
    // Where the command writes; it has the output path's extension.
    const std::string& ScratchPath() const { return m_scratchPath; }
    // Renames the scratch file over the output path, but only when it is a
    // non-empty file that reads back as `format`.
    bool Publish(OutputFormat format, std::string& reason);

private:
    std::string m_outputPath;
    std::string m_folder;
    std::string m_scratchPath;
};
