/*
 * Builds the addresses of the service's pages and decides which addresses a page may have opened.
 * Each value passes through PercentEncode before it joins an address, so a "&" or "=" inside one
 * cannot start a new parameter. The functions share no state and touch no network.
 */
#include "ServiceAddress.h"

#include "StringUtils.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr size_t kMaxOpenedAddressChars = 1024;

bool IsUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool StartsWithNoCase(const std::wstring& text, std::wstring_view prefix)
{
    // The size test comes first, as std::equal reads prefix.size() characters of text without a
    // bound of its own.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

}  // namespace

std::wstring PercentEncode(const std::wstring& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::wstring encoded;
    // Unsigned, so that bytes from 0x80 up keep both halves within 0 to 15 as indexes into kHex: a
    // space, 0x20, becomes %20 and the byte 0xC3 becomes %C3.
    for (unsigned char c : WideToAnsi(value)) {
        if (IsUnreserved(c)) {
            encoded += static_cast<wchar_t>(c);
        } else {
            encoded += L'%';
            encoded += static_cast<wchar_t>(kHex[c >> 4]);
            encoded += static_cast<wchar_t>(kHex[c & 0xF]);
        }
    }
    return encoded;
}

std::wstring BuildServiceUrl(const std::wstring& base, const ServiceIdentity& identity)
{
    // A "?" in first place starts no query of an address: it is not one.
    const auto question = base.find(L'?');
    const bool hasQuery = question != std::wstring::npos && question > 0;
    std::wstring url = base + (hasQuery ? L"&" : L"?") + L"version=" + PercentEncode(identity.version) + L"&channel=" +
                       PercentEncode(identity.channel) + L"&machineid=" + PercentEncode(identity.machineId);
    if (url.size() > kMaxServiceUrlChars)
        url.resize(kMaxServiceUrlChars);
    return url;
}

std::wstring AppendSignInKey(const std::wstring& url, const std::wstring& key)
{
    // Adds "&" and never "?", so url must already carry a query.
    return url + L"&ukey=" + PercentEncode(key);
}

bool IsOpenableAddress(const std::wstring& address)
{
    if (address.empty() || address.size() > kMaxOpenedAddressChars)
        return false;
    if (address.find(L'"') != std::wstring::npos)
        return false;
    // Control characters and spaces would let one address pass for another.
    if (std::any_of(address.begin(), address.end(), [](wchar_t c) { return c <= 0x20 || c == 0x7F; }))
        return false;
    return StartsWithNoCase(address, L"http://") || StartsWithNoCase(address, L"https://");
}
