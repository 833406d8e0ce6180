// Takes the named mutex given as its argument, says on standard output what
// it got ("created", "exists" or "error <errno>"), and holds it until its
// standard input ends.
#include "NamedMutex.h"
#include "TextEncoding.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    platform::NamedMutex mutex(platform::Utf8ToWide(argv[1]));
    switch (mutex.state()) {
    case platform::NamedMutex::State::Created:
        std::puts("created");
        break;
    case platform::NamedMutex::State::AlreadyExists:
        std::puts("exists");
        break;
    case platform::NamedMutex::State::Error:
        std::printf("error %d\n", mutex.error());
        break;
    }
    std::fflush(stdout);
    char ignored;
    while (read(STDIN_FILENO, &ignored, 1) > 0) {}
    return 0;
}
