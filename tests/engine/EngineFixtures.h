#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The committed fixtures of tests/fixtures/engine (see regenerate.sh there).
std::filesystem::path FixturePath(std::string_view name);

// Copies a fixture into folder under a new name and returns the copy's path.
std::filesystem::path CopyFixture(std::string_view name, const std::filesystem::path& folder, std::string_view newName);

// Names of everything directly in folder, sorted; hidden entries included.
std::string ListFolder(const std::filesystem::path& folder);
