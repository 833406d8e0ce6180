#pragma once

#include <functional>
#include <string>

// What a call writes to standard error, caught in a file while it runs.
std::string StandardErrorOf(const std::function<void()>& call);
