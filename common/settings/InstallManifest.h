#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "install.manifest" in the installation folder: every file and folder the
// installation put there, so that uninstalling takes exactly those and never
// a file of the user's (the folder may be one the user keeps photos in). The
// installer writes it once its files are in place, the updater adds what a
// package adds. One entry per line, UTF-8: a relative "/"-separated path of
// plain names. The manifest lists itself.

inline constexpr char kInstallManifestName[] = "install.manifest";

// folder + "/install.manifest".
std::wstring InstallManifestIn(const std::wstring& folder);

// The manifest's own names in the folder: itself and the lock and temporary
// companions its atomic writes leave beside it.
std::vector<std::string> InstallManifestOwnNames();

// A relative path of plain names: no empty, "." or ".." name, no leading
// "/", no line break or NUL (a line holds one entry), at most 4096 bytes.
bool IsInstallManifestEntry(std::string_view entry);

// The entries, sorted, each once; nullopt when the folder has no manifest or
// it cannot be read. Lines that are not entries are passed over: they name
// nothing the installation could own.
std::optional<std::vector<std::string>> ReadInstallManifest(const std::wstring& folder);

// Replaces the manifest with the entries and the manifest's own name. EINVAL,
// and nothing written, when one of them is not an entry; otherwise 0 or the
// errno value of the write.
int WriteInstallManifest(const std::wstring& folder, const std::vector<std::string>& entries);

// Adds the entries to the folder's manifest in one locked read-modify-write.
// ENOENT when there is none: an installation made without one keeps being
// uninstalled by the fixed names of its payload. EINVAL as for writing.
int AddToInstallManifest(const std::wstring& folder, const std::vector<std::string>& entries);

// Every folder on the way to each entry ("a/b/c" gives "a" and "a/b"), so
// a list of copied files also names the folders the copy made.
std::vector<std::string> WithParentFolders(const std::vector<std::string>& entries);
