/*
 * Sends the uninstall report by building its address and body from the same version and channel
 * and handing both to SendReport.
 */
#include "UninstallReport.h"

#include "SetupReport.h"

int SendUninstallReport(HttpResultSink resultSink, const std::wstring& urlBase, const std::wstring& versionid,
                        const std::wstring& version, const std::wstring& channel, const std::wstring& machineid)
{
    return SendReport(BuildReportUrl(urlBase, versionid, version, channel),
                      BuildUninstallReportBody(versionid, version, channel, machineid), std::move(resultSink));
}
