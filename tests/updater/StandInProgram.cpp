// Stands in for an installed program in the updater's end-to-end tests: it
// appends one line "<pid> <arg1> <arg2> ..." to the file named by
// PICTAVO_STANDIN_RECORD and then waits until it is killed.
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (const char* record = std::getenv("PICTAVO_STANDIN_RECORD")) {
        if (FILE* out = std::fopen(record, "a")) {
            std::fprintf(out, "%d", static_cast<int>(getpid()));
            for (int i = 1; i < argc; ++i)
                std::fprintf(out, " %s", argv[i]);
            std::fputc('\n', out);
            std::fclose(out);
        }
    }
    for (;;)
        pause();
}
