#include "SelfRemoval.h"

#include "CommandLine.h"
#include "PrivateFolder.h"
#include "PrivatePlaces.h"
#include "ProcessUtils.h"
#include "TextEncoding.h"
#include "UpdateHandOff.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool Contains(const fs::path& folder, const fs::path& inner)
{
    const fs::path relative = inner.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// A script left by an earlier run is replaced; a link in its place is removed,
// never followed.
bool WriteScript(const std::string& path, const std::string& text)
{
    unlink(path.c_str());
    return platform::WriteNewFile(path, 0600, text) == 0;
}

}  // namespace

std::string ComposeSelfRemovalScript(pid_t updaterPid, const std::string& program, const std::string& folder,
                                     const std::string& script)
{
    // The script outlives the updater: it ignores the hang-up of a closing
    // session and keeps none of the updater's output channels open. A process
    // that has ended but was not yet collected by its parent counts as ended.
    const std::string proc = "/proc/" + std::to_string(updaterPid);
    return "trap '' HUP\n"
           "exec </dev/null >/dev/null 2>&1\n"
           "while [ -e " +
           proc + " ] && [ \"$(sed 's/.*) //' " + proc +
           "/stat 2>/dev/null | cut -c1)\" != Z ]; do\n"
           "  sleep 0.1\n"
           "done\n"
           "rm -f -- " +
           platform::QuoteForShell(program) +
           "\n"
           "rm -rf -- " +
           platform::QuoteForShell(folder) +
           "\n"
           "rm -f -- " +
           platform::QuoteForShell(script) + "\n";
}

bool StartSelfRemoval(const std::wstring& program, const std::wstring& mainFolder)
{
    const fs::path programPath = fs::weakly_canonical(platform::WideToUtf8(program));
    const fs::path folder = programPath.parent_path();
    const fs::path main = fs::weakly_canonical(platform::WideToUtf8(mainFolder));
    const std::wstring privateCopy = PrivateUpdaterFolder();
    if (privateCopy.empty() || folder != fs::weakly_canonical(platform::WideToUtf8(privateCopy)) || folder == main ||
        Contains(folder, main))
        return false;

    const std::string script = platform::WideToUtf8(SelfRemovalScriptPath());
    if (script.empty() ||
        !WriteScript(script, ComposeSelfRemovalScript(getpid(), programPath.string(), folder.string(), script)))
        return false;
    std::error_code error;
    fs::current_path(fs::path(script).parent_path(), error);
    return LaunchProcess(L"/bin/sh " + platform::QuoteArgument(platform::Utf8ToWide(script)));
}
