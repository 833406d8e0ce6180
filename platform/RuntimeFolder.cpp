/*
 * Picks a per-user folder, has EnsurePrivateFolder create or check it, and hands the path out only
 * on success, so a failure leaves the caller's string as it was.
 */
#include "RuntimeFolder.h"

#include "PrivateFolder.h"
#include "SpecialFolders.h"
#include "TextEncoding.h"
#include "XdgFolders.h"

#include <unistd.h>

namespace platform {

int PrepareRuntimeFolder(std::string& folder)
{
    const std::string sessionFolder = XdgRuntimeDir();
    const std::string candidate =
        sessionFolder.empty() ? "/tmp/pictavo-" + std::to_string(geteuid()) : sessionFolder + "/pictavo";
    const int error = EnsurePrivateFolder(candidate);
    if (error == 0)
        folder = candidate;
    return error;
}

int PreparePrivateTempFolder(std::string& folder)
{
    const std::string sessionFolder = XdgRuntimeDir();
    // GetTemporaryFolder ends with "/", so the name follows directly: "/tmp/" gives
    // "/tmp/pictavo-1000" for user 1000.
    const std::string candidate = sessionFolder.empty()
                                      ? WideToUtf8(GetTemporaryFolder()) + "pictavo-" + std::to_string(geteuid())
                                      : sessionFolder + "/pictavo";
    const int error = EnsurePrivateFolder(candidate);
    if (error == 0)
        folder = candidate + "/";
    return error;
}

}  // namespace platform
