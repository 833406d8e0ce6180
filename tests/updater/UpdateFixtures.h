#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The pieces of an update scenario shared by the engine and end-to-end tests:
// an installation, a release tree to pack, the description beside the package.

// Writes content to file, creating the folders above it.
void WriteNestedFile(const std::filesystem::path& file, std::string_view content);

// config.ini with a setting the update must keep, a file the package does not
// hold, and a data file the package replaces.
void WriteInstallation(const std::filesystem::path& mainFolder);

// What a release build tree holds: programs, a library in a folder, a replaced
// and a new data file. Programs are copies of programSource when given.
void WriteReleaseTree(const std::filesystem::path& tree, const std::filesystem::path& programSource = {});

// "Update/update.ini"; a missing value leaves its key out.
void WriteDescription(const std::filesystem::path& mainFolder, const std::optional<std::string>& version,
                      const std::optional<std::string>& versionStr);

std::filesystem::path PackageFolder(const std::filesystem::path& mainFolder);
std::filesystem::path PackageFile(const std::filesystem::path& mainFolder);

// A value of the product key, or nullopt when the key or value is missing.
std::optional<std::string> ProductValue(const std::wstring& name);
