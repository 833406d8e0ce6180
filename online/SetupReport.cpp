#include "SetupReport.h"

#include "Base64.h"
#include "CHttpMgr.h"
#include "DebugOutput.h"
#include "StringUtils.h"
#include "WideFormat.h"

#include <json/json.h>

namespace {

// What the statistics endpoint was built for: the URL in a buffer of 1024
// characters, the debugger line in one of 4096.
constexpr size_t kUrlMaxChars = 1023;
constexpr size_t kDebugLineMaxChars = 4095;

// The compact form the endpoint parses: no blanks and no line breaks inside,
// members in key order (Json::Value keeps them so), text as UTF-8 rather than
// "\u" escapes, and one line feed after the closing brace.
std::string ReportBody(const Json::Value& document)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, document) + "\n";
    return "info=" + Base64Encode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

}  // namespace

std::string BuildReportUrl(const std::wstring& base, const std::wstring& versionid, const std::wstring& version,
                           const std::wstring& channel)
{
    std::wstring url = WideFormat(L"%s&versionid=%s&version=%s&qudao=%s", base, versionid, version, channel);
    if (url.size() > kUrlMaxChars)
        url.resize(kUrlMaxChars);
    return WideToAnsi(url);
}

std::string BuildInstallReportBody(const InstallReport& report)
{
    Json::Value document(Json::objectValue);
    document["channel"] = WideToAnsi(report.channel);
    document["errormsg"] = AnsiToUtf8(WideToAnsi(report.errormsg));
    document["ins_type"] = 1;
    document["install"] = report.ok ? 0 : 1;
    document["machineid"] = WideToAnsi(report.machineid);
    document["os"] = report.os;
    document["version"] = WideToAnsi(report.version);
    document["versionid"] = WideToAnsi(report.versionid);
    return ReportBody(document);
}

std::string BuildUninstallReportBody(const std::wstring& versionid, const std::wstring& version,
                                     const std::wstring& channel, const std::wstring& machineid)
{
    Json::Value document(Json::objectValue);
    document["channel"] = WideToAnsi(channel);
    document["ins_type"] = 2;
    document["machineid"] = WideToAnsi(machineid);
    document["version"] = WideToAnsi(version);
    document["versionid"] = WideToAnsi(versionid);
    return ReportBody(document);
}

int SendReport(const std::string& url, const std::string& body, HttpResultSink resultSink)
{
    const int requestId = CHttpMgr::Instance()->PostRequest(url, body, std::move(resultSink), 0);
    std::wstring line = WideFormat(L"stUrl=%s stData=%s", AnsiToWide(url), AnsiToWide(body));
    if (line.size() > kDebugLineMaxChars)
        line.resize(kDebugLineMaxChars);
    platform::DebugOutput(line);
    return requestId;
}
