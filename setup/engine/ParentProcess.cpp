#include "ParentProcess.h"

#include "CaseFold.h"
#include "ExecutableLink.h"
#include "TextEncoding.h"

#include <fstream>
#include <sstream>

namespace {

// The parent id is the fourth field of /proc/self/stat. The second field is
// the program name in parentheses and may itself hold blanks and ")", so the
// fields are counted from the last ")".
pid_t ReadParentPid()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    long parent = 0;
    if (!(fields >> state >> parent) || parent <= 0)
        return 0;
    return static_cast<pid_t>(parent);
}

}  // namespace

bool GetParentPIDAndName(pid_t& pid, std::wstring& imageName)
{
    pid = ReadParentPid();
    if (pid == 0)
        return false;
    if (const std::optional<std::string> image = platform::ReadExecutableLink(std::to_string(pid)))
        imageName = platform::Utf8ToWide(*image);
    return true;
}

std::wstring ParentNameFromImage(const std::wstring& imageName)
{
    std::wstring name = imageName;
    if (const size_t slash = name.rfind(L'/'); slash != std::wstring::npos)
        name.erase(0, slash + 1);
    constexpr std::wstring_view kExtension = L".exe";
    if (name.size() > kExtension.size() &&
        platform::EqualsIgnoringCase(std::wstring_view(name).substr(name.size() - kExtension.size()), kExtension))
        name.resize(name.size() - kExtension.size());
    return name;
}
