#pragma once

#include <string>
#include <string_view>
#include <vector>

// What of an installation folder belongs to the installation, and the only
// things an uninstallation may remove there: the files and folders of its
// manifest (InstallManifest.h) - or, for an installation made before there
// was one, the fixed names of the payload - and what the programs create
// beside them. Nothing is reached through a symbolic link: an entry whose way
// leads through one is not the installation's, and a listed link is a file
// to remove, never a folder to enter. Paths are relative, "/"-separated, UTF-8.
struct OwnedEntries {
    std::vector<std::string> files;    // files and links, present now
    std::vector<std::string> trees;    // folders the programs keep whole ("Update")
    std::vector<std::string> folders;  // folders to remove once empty, deepest first

    bool Owns(std::string_view relative) const;
};

// Reads what the folder holds now (UTF-8 path).
OwnedEntries FindOwnedEntries(const std::string& folder);

// The manifest and its companions, which go last.
bool IsManifestOwnName(std::string_view relative);

// The files the running uninstaller holds (itself and the window kit it has
// loaded), left for the self-removal script.
bool IsHeldByUninstaller(std::string_view relative);

// What kind of entry relative is below folder, reached without following a
// link on the way; a link itself is a File.
enum class EntryKind { Missing, File, Folder, Unreachable };
EntryKind KindOfEntry(const std::string& folder, const std::string& relative);

// Removes one owned file or link (never a folder), or one folder when it is
// empty, reached as KindOfEntry reaches it. True when it is gone afterwards.
bool RemoveOwnedFile(const std::string& folder, const std::string& relative);
bool RemoveOwnedFolderIfEmpty(const std::string& folder, const std::string& relative);

// Entries below folder (not followed into links) that are neither owned
// files nor owned folders nor trees: what the user keeps.
std::vector<std::string> ForeignEntries(const std::string& folder, const OwnedEntries& owned);
