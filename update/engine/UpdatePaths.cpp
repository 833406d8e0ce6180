/*
 * Derives all paths of an update from the main folder alone; staging and backup build on
 * packageFolder, which must therefore be set before them.
 */
#include "UpdatePaths.h"

#include "ConfigFile.h"
#include "FileUtils.h"
#include "UpdateHandOff.h"

UpdatePaths UpdatePathsFor(const std::wstring& mainFolder)
{
    UpdatePaths paths;
    paths.mainFolder = mainFolder;
    paths.packageFolder = UpdateFolderIn(mainFolder);
    paths.package = UpdatePackageIn(mainFolder);
    paths.staging = JoinPath(paths.packageFolder, L"staged");
    paths.backup = JoinPath(paths.packageFolder, L"replaced");
    paths.configFile = ConfigPathIn(mainFolder);
    return paths;
}
