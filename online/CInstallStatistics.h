#pragma once

#include "ConfigFile.h"
#include "HttpResult.h"

#include <string>

// The once-per-installation report of the converter's first start: channel,
// version and machine id, posted as "info=" + Base64 of a styled JSON document
// through the request manager. The flag "install_stattistics" in config.ini
// is set to 0 before the post leaves, so a lost report is never sent again.
class CInstallStatistics {
public:
    explicit CInstallStatistics(std::wstring configPath = GetConfigPath());

    // Posts the report when it is still due; the reply goes to replySink on
    // the request's worker thread. True when a request was handed to the
    // request manager. User-interface thread; never waits for the transfer.
    bool Start(HttpResultSink replySink);

    // "info=" + Base64 of the styled document; the texts are UTF-8.
    static std::string BuildRequestBody(const std::string& channel, const std::string& machineId,
                                        const std::string& version);

private:
    const std::wstring m_configPath;
};
