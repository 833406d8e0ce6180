#include "UninstallScript.h"

#include "CommandLine.h"

namespace {

constexpr int kWaitTenthsOfSecond = 600;

std::string Quoted(const std::string& folder, const std::string& relative)
{
    return platform::QuoteForShell(relative.empty() ? folder : folder + "/" + relative);
}

}  // namespace

std::string ComposeUninstallScript(pid_t uninstallerPid, const std::string& folder, const OwnedEntries& owned,
                                   const std::string& script)
{
    // The script outlives the uninstaller: it ignores the hang-up of a closing
    // session and keeps none of its output channels. A process that has ended
    // but was not yet collected by its parent counts as ended.
    const std::string proc = "/proc/" + std::to_string(uninstallerPid);
    std::string text = "trap '' HUP\n"
                       "exec </dev/null >/dev/null 2>&1\n"
                       "waited=0\n"
                       "while [ -e " +
                       proc + " ] && [ \"$(sed 's/.*) //' " + proc +
                       "/stat 2>/dev/null | cut -c1)\" != Z ] && [ $waited -lt " + std::to_string(kWaitTenthsOfSecond) +
                       " ]; do\n"
                       "  sleep 0.1\n"
                       "  waited=$((waited + 1))\n"
                       "done\n"
                       "left=0\n";
    std::string manifest;
    for (const std::string& file : owned.files) {
        if (IsManifestOwnName(file))
            manifest += " " + Quoted(folder, file);
        else
            text += "rm -f -- " + Quoted(folder, file) + " || left=1\n";
    }
    for (const std::string& tree : owned.trees)
        text += "rm -rf -- " + Quoted(folder, tree) + " || left=1\n";
    for (const std::string& inner : owned.folders)
        text += "rmdir -- " + Quoted(folder, inner) + "\n";
    if (!manifest.empty())
        text += "if [ $left = 0 ]; then rm -f --" + manifest + "; fi\n";
    text += "rmdir -- " + Quoted(folder, "") + "\n";
    text += "rm -f -- " + platform::QuoteForShell(script) + "\n";
    return text;
}
