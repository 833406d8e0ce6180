#pragma once

#include <string>

namespace platform {

// Full path of the running program; empty when it cannot be read. The path
// stays right while the program file is replaced or deleted under it.
std::wstring GetModulePath();

}  // namespace platform
