#pragma once

#include "CodeSignature.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The list of everything an update package installs, signed with the release
// key: the package's version and, per file, its relative path, size, SHA-256
// and mode. The updater trusts a package only through it, so a file added,
// left out, changed or renamed in the zip, and an older release offered as a
// newer one, are all refused. Text form, one item per line:
//   PictavoPackage 1
//   version 1.0.0.7
//   0755 <size> <sha256 hex> <path>
// with a code-signature trailer after the last line. Paths are "/"-separated
// and relative; the path is the rest of its line, so it may hold blanks.

constexpr char kManifestEntryName[] = "package.manifest";
constexpr std::size_t kMaxManifestBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxManifestFiles = 10000;
constexpr std::size_t kMaxPackagePathBytes = 512;
constexpr std::size_t kMaxPackagePathDepth = 16;
constexpr mode_t kProgramMode = 0755;
constexpr mode_t kDataMode = 0644;

using Sha256Digest = std::array<unsigned char, 32>;

struct ManifestFile {
    std::string path;
    std::uint64_t size = 0;
    Sha256Digest sha256{};
    mode_t mode = kDataMode;
};

struct PackageManifest {
    std::string version;
    std::vector<ManifestFile> files;  // sorted by path, no path twice

    const ManifestFile* Find(std::string_view path) const;
};

// A relative path of plain components (no "", ".", "..", "\", control
// characters), within the length and depth limits.
bool IsSafePackagePath(std::string_view path);
// Paths no package may install: the user's "config.ini", the package folder
// "Update" and the updater's own copy "VelaUpdate" (in any case), and the
// manifest itself.
bool IsReservedPackagePath(std::string_view path);
// Digits, letters, ".", "-" and "_", at most 64 of them.
bool IsWellFormedVersion(std::string_view version);

// The manifest's text (unsigned). Files are listed in path order.
std::string ComposeManifest(const PackageManifest& manifest);
// Strict reading of ComposeManifest's form: any deviation, unsafe or
// reserved path, mode other than 0755/0644, or path listed twice gives nullopt.
std::optional<PackageManifest> ParseManifest(std::string_view text);

enum class ManifestStatus { Valid, Unsigned, OtherSigner, BadSignature, Malformed };
// Checks the signature trailer against signer, then parses the signed text.
ManifestStatus ReadSignedManifest(std::string_view signedBytes, const SignerKey& signer, PackageManifest& manifest);
