#pragma once

#include <string>
#include <string_view>
#include <vector>

// The frame attribute of the animated controls: "<pattern>|<count>", where the
// pattern holds one integer conversion (%d, %i or %u, with an optional '0' or
// '-' flag and a width) that frame i (1-based) fills with i. Only that one
// conversion is expanded ("%%" reads as "%", anything else stays as written),
// so a skin can never make the formatter read arguments that are not there.
class FramePattern {
public:
    // Appends the frames to frames (earlier entries stay) and returns the
    // count. Without "|" the whole text is pattern and count alike, which
    // reads as 0 unless the text is a number.
    static int AppendFrames(std::wstring_view attribute, std::vector<std::wstring>& frames);
    static std::wstring Format(std::wstring_view pattern, int number);
};
