#pragma once

#include <cstdint>
#include <string>
#include <vector>

// File and folder helpers on wide paths. "/" is the separator; paths need no
// long-path prefix, so the *Long helpers work on the plain path. None of them
// throws or logs: results are the return values.

// folder + "/" + name, without doubling a separator the folder already ends with.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name);
std::string JoinPath(const std::string& folder, const std::string& name);

// Size in bytes of a regular file; 0 when it cannot be opened.
std::uint64_t GetFileSize64(const std::wstring& path);

// access() semantics: mode 0 = exists, 2 = writable, 4 = readable, 6 = both.
// 0 when the check passes, -1 otherwise.
int PathExistsLong(const std::wstring& path, int mode);
// Removes a file (never a folder); 0 on success, -1 otherwise.
int RemoveFileLong(const std::wstring& path);
// Creates one folder; 0 on success, -1 otherwise.
int MakeDirLong(const std::wstring& path);

// Turns every "\" into "/" and makes the path end with "/".
void NormalizeSlashes(std::wstring& path);

// Creates every missing level of path; false for an empty path or as soon as
// one level cannot be created (for example because a parent is a file).
bool CreateDirectoryTree(const std::wstring& path);

// Deletes a folder with everything in it; failures of single entries are
// ignored. Symbolic links are removed as links and never entered, so a link to
// a folder elsewhere cannot get that folder emptied. Folders inside the tree
// that deny their owner write access are given it back so they can be emptied.
// Returns true when path is a folder that could be listed (even if something
// in it could not be deleted); a file or link given as path is deleted and
// false is returned.
bool DeleteDirectoryTree(const std::wstring& path);

// Names of the entries of folder that are not folders (links are judged by
// their target), sorted by name; no recursion. Empty when it cannot be listed.
std::vector<std::wstring> ListFiles(const std::wstring& folder);
