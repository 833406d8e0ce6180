#pragma once

#include <filesystem>
#include <string>

// Builds a signed update package from a build tree: every regular file below
// the tree goes into the zip under its relative "/"-separated name, with mode
// 0755 (ELF files and files executable in the tree) or 0644. Programs and
// libraries (".exe", ".dll", ".so" and every ELF file) are signed on the way
// with the given key. A signed manifest (PackageManifest.h) lists every file
// and the package's version. "config.ini", "Update/" and "VelaUpdate" are
// never packed: an update leaves them alone. The tree itself is never changed,
// and the package appears under its name only once it is complete.
enum class PackStatus { Packed, BadTree, BadKey, BadVersion, SignFailed, WriteFailed };

struct PackResult {
    PackStatus status = PackStatus::Packed;
    std::filesystem::path entry;  // the file or folder the failure concerns
};

PackResult BuildUpdatePackage(const std::filesystem::path& tree, const std::string& privateKeyPem,
                              const std::string& version, const std::filesystem::path& package);

const char* DescribePackStatus(PackStatus status);
