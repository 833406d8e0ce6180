#pragma once

#include <string>

// Addresses of the service's pages. Every page the converter opens carries the
// installation's identity, so the service can tell versions and channels apart.
struct ServiceIdentity {
    std::wstring version;
    std::wstring channel;
    std::wstring machineId;
};

// The longest address the converter hands to the web view or the browser.
inline constexpr size_t kMaxServiceUrlChars = 1023;

// base + "?version=...&channel=...&machineid=..." ("&" instead of "?" when
// base already has a query); each value percent-encoded, as a value is data
// and never address syntax. Cut at kMaxServiceUrlChars.
std::wstring BuildServiceUrl(const std::wstring& base, const ServiceIdentity& identity);

// The address of the automatic sign-in: url + "&ukey=" + the encoded key.
std::wstring AppendSignInKey(const std::wstring& url, const std::wstring& key);

// Whether a page may have an address opened in the browser: http or https
// only, no double-quote character, at most 1024 characters.
bool IsOpenableAddress(const std::wstring& address);

// UTF-8 bytes, everything but letters, digits and "-._~" as %XX.
std::wstring PercentEncode(const std::wstring& value);
