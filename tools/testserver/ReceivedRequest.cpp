/*
 * Reads one HTTP request off a connection and splits it into its parts. ReadFrom collects bytes up
 * to the blank line, parses the head with the helpers here, then reads as much body as
 * Content-Length announces. Head and body are limited in size, and a failed read at either stage
 * yields no request.
 */
#include "ReceivedRequest.h"

#include "ServerConnection.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The first '=' splits, so "a=b=c" gives a the value "b=c". A repeated name keeps its last value.
void ParseQuery(const std::string& query, std::map<std::string, std::string>& into)
{
    std::istringstream pairs(query);
    for (std::string pair; std::getline(pairs, pair, '&');) {
        const auto equals = pair.find('=');
        if (equals == std::string::npos)
            into[pair] = "";
        else
            into[pair.substr(0, equals)] = pair.substr(equals + 1);
    }
}

}  // namespace

std::string ReceivedRequest::Header(const std::string& lowerCaseName) const
{
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

// Only a missing name gives the fallback: text that is no number gives 0, and "12x" gives 12.
long ReceivedRequest::QueryNumber(const std::string& name, long fallback) const
{
    const auto found = query.find(name);
    return found == query.end() ? fallback : std::strtol(found->second.c_str(), nullptr, 10);
}

std::optional<ReceivedRequest> ReceivedRequest::ReadFrom(ServerConnection& connection)
{
    std::string data;
    size_t headerEnd;
    char buffer[4096];
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > kMaxHeaderBytes)
            return std::nullopt;
        const long got = connection.Read(buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        data.append(buffer, static_cast<size_t>(got));
    }

    ReceivedRequest request;
    std::istringstream head(data.substr(0, headerEnd));
    std::string line, target, version;
    std::getline(head, line);
    std::istringstream(line) >> request.method >> target >> version;
    if (request.method.empty() || target.empty())
        return std::nullopt;
    const auto question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos)
        ParseQuery(target.substr(question + 1), request.query);
    while (std::getline(head, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // A repeated header is joined with ", " as HTTP does, so repeats stay visible.
        std::string& value = request.headers[Lower(Trim(line.substr(0, colon)))];
        value += (value.empty() ? "" : ", ") + Trim(line.substr(colon + 1));
    }

    // A missing header counts as 0 and leaves the body empty. A number too large for the type
    // becomes the type's largest value and is refused below.
    const size_t length = std::strtoul(request.Header("content-length").c_str(), nullptr, 10);
    if (length > kMaxBodyBytes)
        return std::nullopt;
    // The reads for the head may already have brought the start of the body along.
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length) {
        const long got = connection.Read(buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        request.body.append(buffer, static_cast<size_t>(got));
    }
    // Reads can bring more than was announced; the surplus is dropped.
    request.body.resize(length);
    return request;
}
