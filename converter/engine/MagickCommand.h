#pragma once

#include "MagickArguments.h"

#include <string>

enum class MagickTool { Convert, Identify };

// What one command function left behind.
struct CommandOutcome {
    // The command function's own verdict.
    bool status = false;
    // The verdict, and no error met on the way and no damaged input data: a
    // decoder that meets damaged data only warns and fills in what it could not
    // read, and convert writes a file with an error still pending.
    bool intact = false;
    // Reason of the most severe exception; empty when there was none.
    std::string reason;
    // The text identify produced for its format.
    std::string text;
};

// Runs the tool with fresh image and exception objects and releases them (and
// identify's text) before returning.
CommandOutcome RunMagickCommand(MagickTool tool, MagickArguments& arguments);
