// Stands in for the installer, and for the program that starts it, where a
// test needs a real parent process:
//   probe --start <program> <arguments...>   starts the program and waits for it
//   probe <report file> <package folder>     writes the channel and the parent's image
#include "CommandLine.h"
#include "PackageDescription.h"
#include "ParentProcess.h"
#include "Process.h"
#include "TextEncoding.h"

#include <fstream>
#include <string>

using platform::Utf8ToWide;
using platform::WideToUtf8;

namespace {

int StartAndWait(int argc, char** argv)
{
    const auto program = platform::QuoteProgramName(Utf8ToWide(argv[2]));
    if (!program)
        return 2;
    std::wstring commandLine = *program;
    for (int i = 3; i < argc; ++i)
        commandLine += L" " + platform::QuoteArgument(Utf8ToWide(argv[i]));
    int exitCode = -1;
    return platform::RunProcessAndWait(commandLine, exitCode).started() ? exitCode : 3;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--start")
        return StartAndWait(argc, argv);
    if (argc != 3)
        return 2;

    SetPackageFolder(Utf8ToWide(argv[2]));
    pid_t parent = 0;
    std::wstring image;
    if (GetParentPIDAndName(parent, image))
        SetParentName(ParentNameFromImage(image));
    std::ofstream report(argv[1]);
    report << WideToUtf8(GetInstallChannel()) << '\n' << WideToUtf8(image) << '\n' << parent << '\n';
    return report.flush() ? 0 : 1;
}
