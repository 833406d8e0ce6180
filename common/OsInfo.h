#pragma once

#include <string>

// The system's kind and name, as the install report and the logs carry them.

// The Windows-version kind (1 to 13 on Windows); always 0 here, since no
// Windows kind applies to Linux.
int GetOsKind();

// The system's name for logs: os-release's PRETTY_NAME and the machine's
// bitness, such as "Debian GNU/Linux 12 (bookworm) 64位系统", or "未知系统"
// when the system does not name itself. Always returns 1.
int GetOsName(std::string& name);

// True when a 32-bit build runs on a 64-bit machine.
bool IsWow64();
