/*
 * Builds the default folder's path, creates the folder when the existence check returns nonzero,
 * and returns the path without checking the creation.
 */
#include "OutputFolder.h"

#include "FileUtils.h"
#include "SpecialFolders.h"

std::wstring GetDefaultOutputFolder()
{
    const std::wstring folder = JoinPath(platform::GetDocumentsFolder(), L"Pictavo");
    if (PathExistsLong(folder, 0) != 0)
        CreateDirectoryTree(folder);
    return folder;
}
