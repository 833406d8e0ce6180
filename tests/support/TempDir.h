#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A folder of its own for one test, inside the sandbox's TMPDIR; removed with
// everything in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void WriteTextFile(const std::filesystem::path& file, std::string_view content);
std::string ReadTextFile(const std::filesystem::path& file);
