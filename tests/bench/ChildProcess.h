#pragma once

#include <string>
#include <vector>

// Runs a program the way a shell runs a command a person types: fork, exec,
// wait. Argument 0 is the program's path or a name looked up on PATH. The child
// gets the environment this process started with, not what it set since (the
// engine's runtime points ImageMagick at its own policy, which a person's
// convert would not read). Returns the exit status, -1 when it could not run.
// Its standard output goes nowhere.
int RunProgram(const std::vector<std::string>& arguments);

// The processor time of this process and of the children it has waited for,
// in seconds: what a batch costs whether it runs in process or in programs.
double ProcessorSecondsWithChildren();
