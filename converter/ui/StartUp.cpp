/*
 * Helpers for the program's start: an argument test, a message text and the choice of a log
 * folder.
 */
#include "StartUp.h"

#include "PrivateFolder.h"
#include "PrivatePlaces.h"
#include "StringUtils.h"

bool ParseRunUpdateArgs(const std::vector<std::string>& args)
{
    // args[0] is the program itself, so two arguments make a size of three.
    return !(args.size() == 3 && args[1] == "-run" && args[2] == "update");
}

std::wstring MagickUnavailableMessage(const std::string& problem)
{
    return L"图片转换暂时无法使用：图片处理组件未能在安全设置下启动（" + AnsiToWide(problem) + L"）。";
}

std::wstring LogFolderFor(const std::wstring& programFolder)
{
    const std::wstring besideProgram = programFolder + L"/log";
    if (platform::MayWriteIn(WideToAnsi(programFolder), WideToAnsi(besideProgram)))
        return besideProgram;
    const std::wstring own = PrivateLogFolder();
    // With no private folder to be had, the path beside the program is returned after all.
    return own.empty() ? besideProgram : own + L"/log";
}
