/*
 * Builds the installation report and posts it at most once for each time its flag is set. Start
 * tests and clears the flag, gathers the texts, has BuildRequestBody wrap them and leaves the
 * transfer to CHttpMgr, so it returns before any reply exists.
 */
#include "CInstallStatistics.h"

#include "Base64.h"
#include "CHttpMgr.h"
#include "CLog.h"
#include "ProductKey.h"
#include "StringUtils.h"

#include <json/json.h>

namespace {

std::string StyledText(const Json::Value& document)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "   ";
    builder["commentStyle"] = "None";
    // The closing line break is part of the text that gets encoded, so dropping it would change
    // the posted body.
    return Json::writeString(builder, document) + "\n";
}

std::string Utf8Of(const std::wstring& text)
{
    return AnsiToUtf8(WideToAnsi(text));
}

}  // namespace

CInstallStatistics::CInstallStatistics(std::wstring configPath) : m_configPath(std::move(configPath)) {}

std::string CInstallStatistics::BuildRequestBody(const std::string& channel, const std::string& machineId,
                                                 const std::string& version)
{
    // The members are written in name order, whatever the order of assignment, and an empty text
    // still gets its member.
    Json::Value document(Json::objectValue);
    document["channel"] = channel;
    document["mac_id"] = machineId;
    document["version"] = version;
    const std::string text = StyledText(document);
    return "info=" + Base64Encode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

bool CInstallStatistics::Start(HttpResultSink replySink)
{
    if (!IsInstallReportDue(m_configPath))
        return false;
    // Cleared before anything is sent: a report that fails is not sent again,
    // and a flag that cannot be cleared would resend it at every start.
    if (!ClearInstallReportDue(m_configPath))
        return false;

    const std::string body =
        BuildRequestBody(Utf8Of(ReadChannel()), Utf8Of(ReadMachineId(m_configPath)), Utf8Of(ReadVersionStr()));
    const std::string url = WideToAnsi(ReadInstallStatisticsUrl(m_configPath));
    const int requestId = CHttpMgr::Instance()->PostRequest(url, body, std::move(replySink), 0);
    WriteLog(1, L"MainDlg.cpp", __LINE__, L"CMainDlg::StartInstallerStatistics", L"%s Statistics url=%s ret=%s",
             L"CMainDlg::StartInstallerStatistics", url, body);
    // False here means that no worker could be started; the flag is already cleared by then, so
    // this report is not tried again.
    return requestId != -1;
}
