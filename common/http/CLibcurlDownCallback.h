#pragma once

// Receives the progress of a download, on the thread that runs the download.
// kind is always 1 (a download); taskId is the value the owner gave the
// client. Must not throw: it is called from inside the transfer library.
class CLibcurlDownCallback {
public:
    virtual ~CLibcurlDownCallback() = default;
    virtual void OnProgress(int kind, int taskId, double totalBytes, double receivedBytes) = 0;
};
