// Runs the converter's download phase for a program folder and waits for it,
// logging into the given folder's "probe.log" when one is given:
//   download_probe <program folder> [log folder]
#include "CCheckUpdate.h"
#include "CLog.h"
#include "StringUtils.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    if (argc == 3)
        CLog::Instance().Init(argv[2], "probe.log");
    CCheckUpdate check({AnsiToWide(argv[1]), false});
    return check.CheckDownUpdatePack() ? 0 : 1;
}
