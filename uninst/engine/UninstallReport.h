#pragma once

#include "HttpResult.h"

#include <string>

// Posts the uninstall report (versionid "0", the installed version, channel
// and machine id) to urlBase, the report address the installation kept in its
// config.ini (ReadReportUrlBase). The caller reads it before uninstalling,
// since the uninstallation removes that file. Empty: the request fails at once
// and nothing leaves the machine. The reply goes to resultSink on the
// request's worker thread. Returns the request id or -1.
int SendUninstallReport(HttpResultSink resultSink, const std::wstring& urlBase, const std::wstring& versionid,
                        const std::wstring& version, const std::wstring& channel, const std::wstring& machineid);
