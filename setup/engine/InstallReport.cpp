/*
 * Derives the install report's URL and body from one record for SendReport.
 */
#include "InstallReport.h"

#include "PackageDescription.h"

int SendInstallReport(HttpResultSink resultSink, const InstallReport& report)
{
    const std::string url = BuildReportUrl(GetReportUrlBase(), report.versionid, report.version, report.channel);
    // The sink is given away here; do not use it afterwards.
    return SendReport(url, BuildInstallReportBody(report), std::move(resultSink));
}
