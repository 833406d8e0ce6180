// Crashes as asked, with the crash handler installed:
//   crash_probe <output folder> null|terminate
// Started again after the crash, it writes the notice and its second argument
// to <output folder>/notice.txt instead.
#include "CCrashHandler.h"
#include "StringUtils.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// The sanitizer build must meet the real fault instead of reporting the store first.
__attribute__((no_sanitize("undefined"))) void WriteThroughNull()
{
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    CCrashHandler crashHandler;
    if (argc != 3)
        return 2;
    if (const auto notice = CCrashHandler::TakeCrashNotice()) {
        // Appears whole or not at all for the test that waits for it.
        const std::string record = std::string(argv[1]) + "/notice.txt";
        std::ofstream(record + ".part") << WideToAnsi(*notice) << "\n" << argv[2] << "\n";
        return std::rename((record + ".part").c_str(), record.c_str()) == 0 ? 0 : 1;
    }
    const std::string mode = argv[2];
    if (mode == "null")
        WriteThroughNull();
    if (mode == "terminate")
        throw std::runtime_error("nobody catches this");
    return 0;
}
