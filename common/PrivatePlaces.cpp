/*
 * Builds paths below the user's private temporary folder; both fixed names go through
 * PrivatePlace, so that folder is prepared anew on every call.
 */
#include "PrivatePlaces.h"

#include "DebugOutput.h"
#include "PrivateFolder.h"
#include "RuntimeFolder.h"
#include "TextEncoding.h"

#include <cstring>

std::wstring PrivatePlace(std::string_view name)
{
    std::string folder;
    if (const int error = platform::PreparePrivateTempFolder(folder); error != 0) {
        platform::DebugOutput(std::string("private temporary folder refused: ") + std::strerror(error));
        return {};
    }
    // No separator is inserted, so the prepared folder's text has to end with one.
    return platform::Utf8ToWide(folder.append(name));
}

std::wstring PrivateLogFolder()
{
    const std::wstring folder = PrivatePlace("Pictavo");
    if (folder.empty())
        return {};
    // PrivatePlace vouches only for the parent; the log folder itself is created and checked here.
    if (const int error = platform::EnsurePrivateFolder(platform::WideToUtf8(folder)); error != 0) {
        platform::DebugOutput(std::string("log folder refused: ") + std::strerror(error));
        return {};
    }
    return folder;
}

std::wstring SelfRemovalScriptPath()
{
    return PrivatePlace("_uninstall_acc.sh");
}
