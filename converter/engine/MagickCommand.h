#pragma once

#include "ImageFailure.h"
#include "MagickArguments.h"

#include <string>

enum class MagickTool { Convert, Identify };

// What one command function left behind.
struct CommandOutcome {
    // The command function's own verdict.
    bool status = false;
    // The verdict, no error met on the way, and no sign that the picture is
    // incomplete: a decoder that runs out of data only warns and fills the
    // rest in, and convert writes a file with an error still pending.
    bool intact = false;
    // What kind of trouble made the outcome not intact.
    ImageFailure failure = ImageFailure::None;
    // Reason and detail of the exception that decided, else of the first
    // warning; empty when there was none.
    std::string reason;
    // The text identify produced for its format.
    std::string text;
};

// Runs the tool with fresh image and exception objects and releases them (and
// identify's text) before returning.
CommandOutcome RunMagickCommand(MagickTool tool, MagickArguments& arguments);
