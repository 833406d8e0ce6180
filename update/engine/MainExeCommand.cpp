/*
 * Joins folder and program name first, then quotes only that path.
 */
#include "MainExeCommand.h"

#include "FileUtils.h"

std::wstring MainExeCommandLine(const std::wstring& mainFolder)
{
    return L"\"" + JoinPath(mainFolder, std::wstring(L"Pictavo.exe")) + L"\" -run update";
}
