#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The argument vector of one ImageMagick command; argument 0 is the command
// name ImageMagick expects in that slot. Paths get buffers of 1024 bytes and
// numbers buffers of 32 characters. A path that does not fit is refused rather
// than cut, because a cut path names another file: Fits() then turns false.
class MagickArguments {
public:
    static constexpr std::size_t kPathBufferSize = 1024;
    static constexpr std::size_t kNumberBufferSize = 32;

    explicit MagickArguments(const char* commandName);

    void AddOption(const char* option);
    void AddPath(const std::string& path);
    // "50%" for 50.
    void AddPercentage(int percent);
    void AddInteger(int value);

    bool Fits() const { return m_fits; }
    int Count() const { return static_cast<int>(m_arguments.size()); }
    // Valid until the next Add; the command functions take char**.
    char** Vector();

private:
    std::vector<std::string> m_arguments;
    std::vector<char*> m_vector;
    bool m_fits = true;
};
