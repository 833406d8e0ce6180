/*
 * Finds the test pictures under a folder fixed at compile time, copies them under new names, and
 * lists folders as one comparable line of text.
 */
#include "EngineFixtures.h"

#include <algorithm>
#include <vector>

std::filesystem::path FixturePath(std::string_view name)
{
    return std::filesystem::path(PICTAVO_ENGINE_FIXTURES) / name;
}

std::filesystem::path CopyFixture(std::string_view name, const std::filesystem::path& folder, std::string_view newName)
{
    const std::filesystem::path target = folder / newName;
    // Overwriting lets a test copy to the same name twice without an error.
    std::filesystem::copy_file(FixturePath(name), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

std::string ListFolder(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so tests could not compare the text without sorting.
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}
