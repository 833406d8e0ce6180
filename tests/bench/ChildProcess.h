#pragma once

#include <string>
#include <vector>

// Runs a program found on PATH with these arguments (argument 0 is its name),
// waits for it and returns its exit status; -1 when it could not run. Its
// standard output goes nowhere.
int RunProgram(const std::vector<std::string>& arguments);
