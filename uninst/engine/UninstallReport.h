#pragma once

#include "HttpResult.h"

#include <string>

// Posts the uninstall report (versionid "0", the installed version, channel
// and machine id) to the report address the installation recorded (empty:
// the request fails at once and nothing leaves the machine). The reply goes
// to resultSink on the request's worker thread. Returns the request id or -1.
int SendUninstallReport(HttpResultSink resultSink, const std::wstring& versionid, const std::wstring& version,
                        const std::wstring& channel, const std::wstring& machineid);

// The same for the installation in folder: its config.ini's "CONFIG"/
// "ReportUrlBase" is the report address (the uninstaller's own folder above).
int SendUninstallReportFor(const std::wstring& folder, HttpResultSink resultSink, const std::wstring& versionid,
                           const std::wstring& version, const std::wstring& channel, const std::wstring& machineid);
