#pragma once

#include <filesystem>
#include <functional>
#include <vector>

// Copies a staged tree over an installation so that the installation ends up
// either fully updated or exactly as it was. Every file lands through a
// temporary name in its own folder and a rename; a file it replaces is moved
// aside into the backup folder first. On the first failure (or a stop
// request) everything done so far is undone in reverse order: replaced files
// come back, new files and new folders go. The backup folder must lie on the
// installation's file system; its contents may be deleted after success.
class StagedTreeCopy {
public:
    StagedTreeCopy(std::filesystem::path staged, std::filesystem::path target, std::filesystem::path backup);

    // shouldStop is asked before each file; true rolls back as a failure does.
    bool Run(const std::function<bool()>& shouldStop = {});
    // The staged entry the copy failed on; empty after success or a stop.
    const std::filesystem::path& FailedEntry() const { return m_failedEntry; }

private:
    enum class Change { CreatedFolder, AddedFile, ReplacedFile };
    struct Done {
        Change change;
        std::filesystem::path target;
        std::filesystem::path backup;
    };

    bool ListStaged(std::vector<std::filesystem::path>& folders, std::vector<std::filesystem::path>& files);
    bool EnsureFolder(const std::filesystem::path& folder);
    bool CopyFile(const std::filesystem::path& relative);
    void RollBack();

    std::filesystem::path m_staged;
    std::filesystem::path m_target;
    std::filesystem::path m_backup;
    std::vector<Done> m_done;
    std::filesystem::path m_failedEntry;
};
