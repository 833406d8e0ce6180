/*
 * Keeps the list of installed paths as a text file with one entry per line. Reading and writing
 * both pass through a std::set, which sorts the entries and drops duplicates, and both apply the
 * same entry test: unfit lines are skipped when parsing, while an unfit entry makes a write fail
 * before the file is touched. Changes run inside AtomicFile's Update, whose callback edits the
 * content and answers whether to write it.
 */
#include "InstallManifest.h"

#include "AtomicFile.h"
#include "FileUtils.h"
#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <set>

namespace {

constexpr size_t kMaxEntryBytes = 4096;

platform::AtomicFile ManifestFile(const std::wstring& folder)
{
    return platform::AtomicFile(platform::WideToUtf8(InstallManifestIn(folder)));
}

std::set<std::string> ParseEntries(const std::string& content)
{
    std::set<std::string> entries;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        // A last line without a line break still counts: "a\nb" yields both "a" and "b". Setting
        // start to end + 1 then moves it past the content and ends the loop.
        if (end == std::string::npos)
            end = content.size();
        const std::string_view line(content.data() + start, end - start);
        if (IsInstallManifestEntry(line))
            entries.emplace(line);
        start = end + 1;
    }
    return entries;
}

std::string ComposeEntries(const std::set<std::string>& entries)
{
    std::string content;
    for (const std::string& entry : entries)
        content += entry + '\n';
    return content;
}

bool AllEntries(const std::vector<std::string>& entries)
{
    return std::all_of(entries.begin(), entries.end(), [](const std::string& e) { return IsInstallManifestEntry(e); });
}

}  // namespace

std::wstring InstallManifestIn(const std::wstring& folder)
{
    return JoinPath(folder, platform::Utf8ToWide(kInstallManifestName));
}

std::vector<std::string> InstallManifestOwnNames()
{
    // Taking the companion names from AtomicFile itself keeps this list in step with the files its
    // updates use.
    const platform::AtomicFile file(kInstallManifestName);
    return {kInstallManifestName, file.LockPath().filename().string(), file.TempPath().filename().string()};
}

bool IsInstallManifestEntry(std::string_view entry)
{
    if (entry.empty() || entry.size() > kMaxEntryBytes || entry.front() == '/' || entry.back() == '/')
        return false;
    // The explicit length 3 is needed to include the NUL, which would otherwise end the literal.
    if (entry.find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        return false;
    size_t start = 0;
    // Checks each name between slashes. In "a//b" the second name starts at 2, where the next
    // slash also lies, so it is empty and the entry is refused.
    while (start <= entry.size()) {
        size_t end = entry.find('/', start);
        if (end == std::string_view::npos)
            end = entry.size();
        const std::string_view name = entry.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::vector<std::string>> ReadInstallManifest(const std::wstring& folder)
{
    std::string content;
    if (ManifestFile(folder).Read(content) != 0)
        return std::nullopt;
    const std::set<std::string> entries = ParseEntries(content);
    return std::vector<std::string>(entries.begin(), entries.end());
}

int WriteInstallManifest(const std::wstring& folder, const std::vector<std::string>& entries)
{
    if (!AllEntries(entries))
        return EINVAL;
    // The previous content is ignored. An empty list is valid and leaves a manifest that names
    // only itself.
    std::set<std::string> all(entries.begin(), entries.end());
    all.insert(kInstallManifestName);
    return ManifestFile(folder).Update([&](std::string& content, bool) {
        content = ComposeEntries(all);
        return platform::AtomicFile::Edit::Write;
    });
}

int AddToInstallManifest(const std::wstring& folder, const std::vector<std::string>& entries)
{
    if (!AllEntries(entries))
        return EINVAL;
    const platform::AtomicFile file = ManifestFile(folder);
    // Looked at before locking, since the lock would leave a file of ours in
    // an installation that has no manifest.
    std::string current;
    if (const int error = file.Read(current))
        return error;
    // The manifest can disappear between the read above and the lock. The callback then answers
    // Keep, so no new one is created, and the flag turns that into ENOENT.
    bool missing = false;
    const int error = file.Update([&](std::string& content, bool exists) {
        if (!exists) {
            missing = true;
            return platform::AtomicFile::Edit::Keep;
        }
        // Parsed again from the content read under the lock, because another process may have
        // added entries since the first read; merging into that older copy would lose them.
        std::set<std::string> all = ParseEntries(content);
        all.insert(entries.begin(), entries.end());
        content = ComposeEntries(all);
        return platform::AtomicFile::Edit::Write;
    });
    return error != 0 ? error : missing ? ENOENT : 0;
}

// Cuts each entry at every slash: "bin/lang/en.txt" has them at 3 and 8, which adds "bin" and
// "bin/lang". A folder is a prefix of whatever lies in it, so it sorts before its contents.
std::vector<std::string> WithParentFolders(const std::vector<std::string>& entries)
{
    std::set<std::string> all;
    for (const std::string& entry : entries) {
        all.insert(entry);
        for (size_t slash = entry.find('/'); slash != std::string::npos; slash = entry.find('/', slash + 1))
            all.insert(entry.substr(0, slash));
    }
    return std::vector<std::string>(all.begin(), all.end());
}
