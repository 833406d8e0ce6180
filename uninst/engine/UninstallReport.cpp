#include "UninstallReport.h"

#include "ConfigFile.h"
#include "ProcessUtils.h"
#include "SetupReport.h"

int SendUninstallReport(HttpResultSink resultSink, const std::wstring& versionid, const std::wstring& version,
                        const std::wstring& channel, const std::wstring& machineid)
{
    return SendUninstallReportFor(GetModuleDir(), std::move(resultSink), versionid, version, channel, machineid);
}

int SendUninstallReportFor(const std::wstring& folder, HttpResultSink resultSink, const std::wstring& versionid,
                           const std::wstring& version, const std::wstring& channel, const std::wstring& machineid)
{
    const std::wstring base = ReadReportUrlBase(ConfigPathIn(folder));
    return SendReport(BuildReportUrl(base, versionid, version, channel),
                      BuildUninstallReportBody(versionid, version, channel, machineid), std::move(resultSink));
}
