#pragma once

#include "UniqueFd.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// A folder held open by descriptor, below which paths are walked one component
// at a time without following symbolic links. Whatever an archive's names say,
// and whatever links already lie below the anchor, nothing is created or
// written outside it.
class ConfinedFolder {
public:
    // Creates the anchor with its parents when missing and opens it. The anchor
    // itself may be reached through links: its path is the caller's choice.
    static std::optional<ConfinedFolder> OpenAnchor(const std::string& folder);

    // Creates (when missing) and enters each "/"-separated component of relative.
    // False for a ".." component, a link, or something that is not a folder.
    bool Descend(std::string_view relative);

    // Creates or truncates the regular file name for writing and gives it
    // exactly mode. Refuses (invalid result) a link, a non-regular file, and an
    // existing file without owner write permission: a read-only file is never
    // replaced, not even by root.
    UniqueFd CreateFile(const std::string& name, mode_t mode);
    // Removes the file name left behind by a failed write.
    void RemoveFile(const std::string& name);

private:
    explicit ConfinedFolder(UniqueFd fd) : m_fd(std::move(fd)) {}

    UniqueFd m_fd;
};
