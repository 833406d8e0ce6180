/*
 * Resolves the per-user base folders from environment variables, with defaults below the home
 * folder. AbsoluteFromEnvironment returns an empty string for a value it ignores, and that is the
 * callers' signal to fall back.
 */
#include "XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string AbsoluteFromEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/')
        return {};
    std::string folder = value;
    // Stops at one character so that "/" itself survives.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string AccountHome()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the account has no entry, so the result pointer must be
    // tested as well.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return "/";
    return found->pw_dir;
}

std::string FromEnvironmentOr(const char* variable, const char* underHome)
{
    std::string folder = AbsoluteFromEnvironment(variable);
    if (!folder.empty())
        return folder;
    std::string home = XdgHomeFolder();
    // The suffix starts with "/", so a home of "/" is emptied to give "/.config" and not
    // "//.config".
    if (home == "/")
        home.clear();
    return home + underHome;
}

}  // namespace

std::string XdgHomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    return home.empty() ? AccountHome() : home;
}

std::string XdgDataHome()
{
    return FromEnvironmentOr("XDG_DATA_HOME", "/.local/share");
}

std::string XdgConfigHome()
{
    return FromEnvironmentOr("XDG_CONFIG_HOME", "/.config");
}

std::string XdgRuntimeDir()
{
    return AbsoluteFromEnvironment("XDG_RUNTIME_DIR");
}

}  // namespace platform
