#pragma once

#include "HttpResult.h"

#include <string>

// The values of one install or uninstall report.
struct InstallReport {
    bool ok = false;
    std::wstring errormsg;
    int os = 0;
    std::wstring versionid;
    std::wstring version;
    std::wstring channel;
    std::wstring machineid;
};

// The statistics report of an installation or an uninstallation: one form
// post to the report address, fire-and-forget. The installer and the
// uninstaller share the format and the way it travels.

// base + "&versionid=<versionid>&version=<version>&qudao=<channel>", at most
// 1023 characters. The values go in as they are: the product itself wrote
// them, and the endpoint has always read them unescaped.
std::string BuildReportUrl(const std::wstring& base, const std::wstring& versionid, const std::wstring& version,
                           const std::wstring& channel);

// "info=" + Base64 of the compact JSON object (no blanks, members sorted by
// key, one line feed after the closing brace): the install report's eight
// members, with "ins_type" 1 and "install" 0 for a success, 1 for a failure.
std::string BuildInstallReportBody(const InstallReport& report);
// The uninstall report's five members, "ins_type" 2.
std::string BuildUninstallReportBody(const std::wstring& versionid, const std::wstring& version,
                                     const std::wstring& channel, const std::wstring& machineid);

// Posts one report through the process's request manager and sends
// "stUrl=<url> stData=<body>" to the debugger output. Returns the request id or -1.
int SendReport(const std::string& url, const std::string& body, HttpResultSink resultSink);
