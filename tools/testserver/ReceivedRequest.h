#pragma once

#include <map>
#include <optional>
#include <string>

class ServerConnection;

// One HTTP request as the local test server read it. Header names are kept in
// lower case, repeated headers joined with ", "; query holds the target's
// "name=value" pairs as sent (not percent-decoded).
struct ReceivedRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;
    std::string body;

    std::string Header(const std::string& lowerCaseName) const;
    long QueryNumber(const std::string& name, long fallback) const;

    // Reads one request; nothing when the peer closed, timed out or sent
    // something that is not HTTP.
    static std::optional<ReceivedRequest> ReadFrom(ServerConnection& connection);
};
