/*
 * Points descriptor 2 at a file in a temporary folder while the call runs, so C and C++ output are
 * both caught.
 */
#include "StandardError.h"

#include "TempDir.h"

#include <fcntl.h>
#include <unistd.h>

std::string StandardErrorOf(const std::function<void()>& call)
{
    TempDir temp;
    const auto file = temp / "stderr";
    const int capture = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int saved = dup(STDERR_FILENO);
    dup2(capture, STDERR_FILENO);
    call();
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(capture);
    return ReadTextFile(file);
}
