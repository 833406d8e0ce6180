#include "OsInfo.h"

#include "OsVersion.h"

#include <optional>

int GetOsKind()
{
    return 0;
}

int GetOsName(std::string& name)
{
    // The files do not change while we run; read them once per process.
    static const std::string known = [] {
        const std::optional<std::string> prettyName = platform::GetOsPrettyName();
        if (!prettyName)
            return std::string("未知系统");
        return *prettyName + (platform::IsNative64Bit() ? " 64位系统" : " 32位系统");
    }();
    name = known;
    return 1;
}

bool IsWow64()
{
    return sizeof(void*) == 4 && platform::IsNative64Bit();
}
