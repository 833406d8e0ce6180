// Runs the converter's download phase for a program folder and waits for it,
// or with "--hand-over" its hand-over of a staged package to the updater,
// logging into the given folder's "probe.log" when one is given:
//   download_probe [--hand-over] <program folder> [log folder]
// Exits 0 when the phase succeeded (a package staged, or the updater took
// over), else 1; 2 on wrong arguments.
#include "CCheckUpdate.h"
#include "CLog.h"
#include "StringUtils.h"

#include <string_view>

int main(int argc, char** argv)
{
    const bool handOver = argc > 1 && std::string_view(argv[1]) == "--hand-over";
    if (handOver) {
        --argc;
        ++argv;
    }
    if (argc != 2 && argc != 3)
        return 2;
    if (argc == 3)
        CLog::Instance().Init(argv[2], "probe.log");
    CCheckUpdate check({AnsiToWide(argv[1]), false});
    const bool succeeded = handOver ? check.StartUpdateThread() : check.CheckDownUpdatePack();
    return succeeded ? 0 : 1;
}
