#include "UpdatePaths.h"

#include "FileUtils.h"

UpdatePaths UpdatePathsFor(const std::wstring& mainFolder)
{
    UpdatePaths paths;
    paths.mainFolder = mainFolder;
    paths.packageFolder = JoinPath(mainFolder, L"Update");
    paths.package = JoinPath(paths.packageFolder, L"Update.zip");
    paths.staging = JoinPath(paths.packageFolder, L"staged");
    paths.backup = JoinPath(paths.packageFolder, L"replaced");
    paths.configFile = JoinPath(mainFolder, L"config.ini");
    return paths;
}
