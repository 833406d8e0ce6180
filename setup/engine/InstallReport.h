#pragma once

#include "HttpResult.h"
#include "SetupReport.h"

// Posts the install report to the report address of the package description
// (empty by default: then the request fails at once and nothing leaves the
// machine). The reply goes to resultSink on the request's worker thread.
// Returns the request id or -1.
int SendInstallReport(HttpResultSink resultSink, const InstallReport& report);
