#pragma once

#include <cstddef>
#include <string>

// Keeps a log folder from growing without bound: counts every file whose name
// contains ".log" (sub-folders included), orders the names by up to four
// leading numbers "Y-M-D-N" (missing ones 0), newest first, and when there
// are more than keep of them deletes each older name found directly in folder.
// Nothing else is ever deleted.
void DeleteOldLogs(const std::string& folder, size_t keep);
