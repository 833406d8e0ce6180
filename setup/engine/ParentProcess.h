#pragma once

#include <string>
#include <sys/types.h>

// Who started the installer: a package handed out by a partner program named
// like "Pictavo_<channel>.exe" installs that channel.

// Fills `pid` with the parent's process id (0 when it cannot be read) and
// `imageName` with the full path of the parent's program, as far as it gets:
// a parent that has ended or may not be inspected leaves the name empty.
// Returns whether the id could be read.
bool GetParentPIDAndName(pid_t& pid, std::wstring& imageName);

// The parent's program name without folder and without a trailing ".exe"
// (any case). Linux programs such as shells carry no extension, so nothing
// else is cut off.
std::wstring ParentNameFromImage(const std::wstring& imageName);
