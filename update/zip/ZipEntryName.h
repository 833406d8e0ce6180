#pragma once

#include <string>
#include <string_view>

// Entry names come from the archive and are hostile until cleaned.

// False for a raw name holding a NUL or any control character: such a name
// cannot be shown or written faithfully, so the entry is refused.
bool IsAcceptableRawEntryName(std::string_view rawName);

// Turns "\" into "/" and repeatedly strips a drive prefix ("C:"), one leading
// separator and everything up to and including a ".." component, until none
// applies. The result is relative and cannot climb out of the base folder
// through its leading part; a trailing ".." is left for the folder walk to
// refuse.
std::wstring CleanEntryName(std::wstring name);
