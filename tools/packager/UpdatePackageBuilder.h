#pragma once

#include <filesystem>
#include <string>

// Builds a signed update package from a build tree: every folder and regular
// file below the tree goes into the zip under its relative "/"-separated name
// with its permission bits; programs and libraries (".exe", ".dll", ".so") are
// signed on the way with the given key. The tree itself is never changed, and
// the package appears under its name only once it is complete.
enum class PackStatus { Packed, BadTree, BadKey, SignFailed, WriteFailed };

struct PackResult {
    PackStatus status = PackStatus::Packed;
    std::filesystem::path entry;  // the file or folder the failure concerns
};

PackResult BuildUpdatePackage(const std::filesystem::path& tree, const std::string& privateKeyPem,
                              const std::filesystem::path& package);

const char* DescribePackStatus(PackStatus status);
