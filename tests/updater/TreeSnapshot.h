#pragma once

#include <filesystem>
#include <map>
#include <string>

// Everything below root, except the subtree excluded, as relative path ->
// "dir", "file <octal mode> <content>", "link <target>" or "other". Comparing
// two snapshots shows exactly what changed.
std::map<std::string, std::string> SnapshotTree(const std::filesystem::path& root,
                                                const std::filesystem::path& excluded = {});
