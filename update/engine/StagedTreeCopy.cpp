/*
 * Copies a staged folder tree over an installation so that a failed or stopped run can be undone.
 * Run lists the whole tree before touching the target, then creates folders and copies files one
 * at a time. EnsureFolder and CopyFile log their changes in m_done, and RollBack works through
 * that log backwards. Replaced files wait in the backup folder, which must therefore outlive the
 * run.
 */
#include "StagedTreeCopy.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

fs::path TemporaryNameBeside(const fs::path& file)
{
    // Being in the target's own folder lets the final rename swap the file in one step: "lib/a.so"
    // is first written as "lib/.~a.so.new".
    return file.parent_path() / (".~" + file.filename().string() + ".new");
}

bool Exists(const fs::path& path)
{
    // Looks at the entry itself, so a link whose destination is gone still counts as existing.
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

StagedTreeCopy::StagedTreeCopy(fs::path staged, fs::path target, fs::path backup)
    : m_staged(std::move(staged)), m_target(std::move(target)), m_backup(std::move(backup))
{}

bool StagedTreeCopy::Run(const std::function<bool()>& shouldStop)
{
    m_done.clear();
    m_failedEntry.clear();
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    // No rollback is needed here, as nothing has been changed yet.
    if (!ListStaged(folders, files))
        return false;
    for (const fs::path& folder : folders) {
        if (!EnsureFolder(m_target / folder)) {
            m_failedEntry = m_staged / folder;
            RollBack();
            return false;
        }
    }
    for (const fs::path& file : files) {
        // Asked between files, so a file once begun is finished. A stop leaves m_failedEntry
        // empty, unlike a failure.
        if (shouldStop && shouldStop()) {
            RollBack();
            return false;
        }
        if (!CopyFile(file)) {
            m_failedEntry = m_staged / file;
            RollBack();
            return false;
        }
    }
    return true;
}

// Only folders and regular files can be staged by the unpacker; anything else
// means the staging folder was tampered with, so nothing is copied.
bool StagedTreeCopy::ListStaged(std::vector<fs::path>& folders, std::vector<fs::path>& files)
{
    std::error_code error;
    fs::recursive_directory_iterator walk(m_staged, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::file_status status = walk->symlink_status(error);
        const fs::path relative = walk->path().lexically_relative(m_staged);
        if (fs::is_directory(status))
            folders.push_back(relative);
        else if (fs::is_regular_file(status))
            files.push_back(relative);
        else {
            m_failedEntry = walk->path();
            return false;
        }
    }
    if (error) {
        m_failedEntry = m_staged;
        return false;
    }
    // Sorting puts a parent before its children and makes the order the same on every run.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    return true;
}

bool StagedTreeCopy::EnsureFolder(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(folder, error)))
        return true;
    // A file or link in the folder's place is a failure, not replaced. Otherwise missing parents
    // come first: with only "a" present, "a/b/c" logs "a/b" and then "a/b/c".
    if (Exists(folder) || !EnsureFolder(folder.parent_path()))
        return false;
    if (!fs::create_directory(folder, error) || error)
        return false;
    m_done.push_back({Change::CreatedFolder, folder, {}});
    return true;
}

bool StagedTreeCopy::CopyFile(const fs::path& relative)
{
    const fs::path source = m_staged / relative;
    const fs::path target = m_target / relative;
    const fs::path incoming = TemporaryNameBeside(target);
    std::error_code error;
    if (!EnsureFolder(target.parent_path()))
        return false;
    // A folder where the package has a file is not ours to remove.
    if (fs::is_directory(fs::symlink_status(target, error)))
        return false;
    // The old target stays untouched until the new content is complete; a temporary file left by
    // an earlier run is overwritten.
    if (!fs::copy_file(source, incoming, fs::copy_options::overwrite_existing, error)) {
        fs::remove(incoming, error);
        return false;
    }
    // The staged mode is the one wanted, whatever the umask makes of a copy.
    fs::permissions(incoming, fs::status(source, error).permissions(), fs::perm_options::replace, error);
    if (error) {
        fs::remove(incoming, error);
        return false;
    }
    if (Exists(target)) {
        const fs::path backup = m_backup / relative;
        fs::create_directories(backup.parent_path(), error);
        // A rename cannot cross file systems, so the backup folder must share the target's. It
        // also fails if the backup's parent could not be created.
        fs::rename(target, backup, error);
        if (error) {
            fs::remove(incoming, error);
            return false;
        }
        // Logged before the new file moves in, so that RollBack restores the old one even if that
        // last rename fails.
        m_done.push_back({Change::ReplacedFile, target, backup});
    } else {
        // May be logged for a file that never arrives; removing a missing file does no harm.
        m_done.push_back({Change::AddedFile, target, {}});
    }
    fs::rename(incoming, target, error);
    if (error) {
        fs::remove(incoming, error);
        return false;
    }
    return true;
}

void StagedTreeCopy::RollBack()
{
    std::error_code error;
    // Newest first, so the files added to a new folder go before the folder, which can be removed
    // only when empty.
    for (auto done = m_done.rbegin(); done != m_done.rend(); ++done) {
        switch (done->change) {
        case Change::ReplacedFile:
            // The rename also replaces the new file if it is already in place.
            fs::rename(done->backup, done->target, error);
            break;
        case Change::AddedFile:
        case Change::CreatedFolder:
            fs::remove(done->target, error);
            break;
        }
    }
    // A second call then finds nothing to undo.
    m_done.clear();
}
