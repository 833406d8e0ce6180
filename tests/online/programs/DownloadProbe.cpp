// Runs the converter's download phase for a program folder and waits for it:
//   download_probe <program folder>
#include "CCheckUpdate.h"
#include "StringUtils.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    CCheckUpdate check({AnsiToWide(argv[1]), false});
    return check.CheckDownUpdatePack() ? 0 : 1;
}
