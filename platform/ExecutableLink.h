#pragma once

#include <optional>
#include <string>

// Where a process's program file lies, read from its "/proc/<pid>/exe" link.
// A program whose file was deleted or replaced while it runs (an update does
// that) is still the same program: the kernel's " (deleted)" mark is removed
// from the path, unless a file of that full name really is the running one.
namespace platform {

// `process` is a pid as text or "self". None when the link cannot be read
// (the process ended, is a zombie or kernel thread, or belongs to another
// user and we are not root).
std::optional<std::string> ReadExecutableLink(const std::string& process);

}  // namespace platform
