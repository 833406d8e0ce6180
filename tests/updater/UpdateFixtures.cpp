/*
 * Builds the folders an update starts from and reads back the registry values it leaves. The two
 * trees are made to be told apart by their text: data/old.txt is in both, config.ini and keep.txt
 * belong to the installation, and lib/libextra.so and data/new.txt come with the release.
 * PackageFolder and PackageFile hold the layout, Update/Update.zip below the main folder, in one
 * place for the helpers and the tests.
 */
#include "UpdateFixtures.h"

#include "TempDir.h"

#include "CRegSettings.h"
#include "Registry.h"
#include "TextEncoding.h"

#include <vector>

namespace fs = std::filesystem;

void WriteNestedFile(const fs::path& file, std::string_view content)
{
    // Folders that already exist are accepted, so a tree can be filled by repeated calls; a plain
    // file where a folder is needed makes this throw.
    fs::create_directories(file.parent_path());
    WriteTextFile(file, content);
}

void WriteInstallation(const fs::path& mainFolder)
{
    WriteNestedFile(mainFolder / "config.ini", "[CONFIG]\nLogLevel=2\n");
    WriteNestedFile(mainFolder / "keep.txt", "not in the package");
    WriteNestedFile(mainFolder / "data/old.txt", "old data");
}

void WriteReleaseTree(const fs::path& tree, const fs::path& programSource)
{
    fs::create_directories(tree);
    for (const char* program : {"Pictavo.exe", "Uninst.exe"}) {
        // Without a source the programs are plain text such as "new Pictavo.exe", which is enough
        // to be signed and compared but cannot be started.
        if (programSource.empty())
            WriteNestedFile(tree / program, std::string("new ") + program);
        else
            fs::copy_file(programSource, tree / program, fs::copy_options::overwrite_existing);
    }
    WriteNestedFile(tree / "lib/libextra.so", "new library");
    WriteNestedFile(tree / "data/old.txt", "new data");
    WriteNestedFile(tree / "data/new.txt", "added data");
}

void WriteDescription(const fs::path& mainFolder, const std::optional<std::string>& version,
                      const std::optional<std::string>& versionStr)
{
    // With version "7" and no versionStr the file holds the [CONFIG] line and version=7; with
    // neither, the section line stands alone.
    std::string text = "[CONFIG]\n";
    if (version)
        text += "version=" + *version + "\n";
    if (versionStr)
        text += "version_str=" + *versionStr + "\n";
    WriteNestedFile(PackageFolder(mainFolder) / "update.ini", text);
}

fs::path PackageFolder(const fs::path& mainFolder)
{
    return mainFolder / "Update";
}

fs::path PackageFile(const fs::path& mainFolder)
{
    return PackageFolder(mainFolder) / "Update.zip";
}

std::optional<std::string> ProductValue(const std::wstring& name)
{
    CRegSettings reg;
    if (!reg.Open(platform::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", false, false))
        return std::nullopt;
    std::vector<wchar_t> buffer(256, L'\0');
    buffer[0] = L'\x1';  // a value that is missing leaves the marker in place
    // The size is passed in bytes, not characters: 256 characters take 1024 bytes where wchar_t
    // has four.
    reg.ReadString(name, buffer.data(), static_cast<platform::DWORD>(buffer.size() * sizeof(wchar_t)));
    if (buffer[0] == L'\x1')
        return std::nullopt;
    return platform::WideToUtf8(buffer.data());
}
