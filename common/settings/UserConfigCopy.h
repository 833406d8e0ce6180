#pragma once

#include <optional>
#include <string>

// A program installed where its user may not write (root's install in /opt)
// still keeps that user's choices: config.ini is then read from a per-user
// copy once one exists, and every write goes to that copy, made from the
// installed file by the first write. The installed file is never changed.
// Where the user may write (a per-user install, a build tree) the file itself
// is used and no copy is made or read. ConfigFile.h goes through here for
// every item.

// $XDG_CONFIG_HOME/Pictavo/config.ini ($HOME/.config when unset).
std::wstring UserConfigCopyPath();

// True when this user may not write `configPath` or its folder, so its items
// live in the per-user copy.
bool NeedsUserConfigCopy(const std::wstring& configPath);

// The file a reader of `configPath` reads.
std::wstring ConfigReadPath(const std::wstring& configPath);

// The file a writer of `configPath` changes, the copy made first when it is
// needed. None when the copy cannot be made, or when anything but a plain file
// of this user sits at its place: a planted link is never written through.
std::optional<std::wstring> ConfigWritePath(const std::wstring& configPath);
