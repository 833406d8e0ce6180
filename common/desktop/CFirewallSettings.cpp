/*
 * Stores inbound allow rules under one registry key, with numbers and flags kept as decimal text.
 * The constructor opens that key, and the other methods work through its handle and give up early
 * when it is null. Adding looks the name up first, writes the values, and deletes the sub-key
 * again if a write fails. Listing walks the sub-keys and reads each rule back through the same
 * lookup by name.
 */
#include "CFirewallSettings.h"

#include "StringUtils.h"

using namespace platform;

namespace {

constexpr int kDirectionInbound = 1;
constexpr int kActionAllow = 1;
constexpr int kProtocolTcp = 6;
constexpr long long kAllProfiles = 0x7FFFFFFF;
constexpr int kEdgeTraversalDeferToApp = 2;

// Asks for the size first, then fetches the text. A missing value and a failed read both come back
// as an empty string, so callers cannot tell them from a value that is empty.
std::wstring ReadValue(HKEY key, std::wstring_view valueName)
{
    DWORD bytes = 0;
    const LSTATUS sizeStatus = RegQueryString(key, valueName, nullptr, &bytes);
    if (sizeStatus != ERROR_SUCCESS && sizeStatus != ERROR_MORE_DATA)
        return {};
    // A size of 10 bytes gives 6 characters, all zero at first. The spare one is there for the
    // search below: without a zero to find, resize would get npos and throw.
    std::wstring buffer(bytes / 2 + 1, L'\0');
    if (RegQueryString(key, valueName, buffer.data(), &bytes) != ERROR_SUCCESS)
        return {};
    buffer.resize(buffer.find(L'\0'));
    return buffer;
}

// Missing, non-numeric and out-of-range text all read as 0, because std::stoll reports each of
// them by throwing.
long long ReadNumber(HKEY key, std::wstring_view valueName)
{
    try {
        return std::stoll(ReadValue(key, valueName));
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

CFirewallSettings::CFirewallSettings()
{
    m_policy.Open(HKEY_LOCAL_MACHINE, FirewallRulesKey(), false, true);
}

CFirewallSettings::~CFirewallSettings() = default;

std::wstring_view CFirewallSettings::FirewallRulesKey()
{
    return L"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\FirewallRules";
}

std::wstring CFirewallSettings::RuleKeyName(std::wstring_view name)
{
    std::wstring keyName(name);
    // "%" has to go first, or the "%" that the second step inserts would be escaped again. "a\b%"
    // becomes "a\b%25" and then "a%5Cb%25"; the other order would give "a%255Cb%25".
    ReplaceAll(keyName, L"%", L"%25");
    ReplaceAll(keyName, L"\\", L"%5C");
    return keyName;
}

void CFirewallSettings::RemoveRule(std::wstring_view name)
{
    if (!IsAvailable() || name.empty())
        return;
    m_policy.DeleteTree(m_policy.Handle(), RuleKeyName(name));
}

bool CFirewallSettings::AddApplicationRule(std::wstring_view program, std::wstring_view name,
                                           std::wstring_view description)
{
    if (!IsAvailable())
        return true;
    if (name.empty() || program.empty())
        return false;
    if (FindRule(name))
        return true;

    FirewallRule rule;
    rule.name = name;
    rule.description = description;
    rule.direction = kDirectionInbound;
    rule.action = kActionAllow;
    rule.applicationName = program;
    rule.protocol = kProtocolTcp;
    rule.profiles = kAllProfiles;
    rule.enabled = true;
    rule.edgeTraversalOptions = kEdgeTraversalDeferToApp;
    const std::wstring keyName = RuleKeyName(name);
    // A half-written key left here would satisfy FindRule on the next call, and the rule would
    // then never be completed.
    if (!WriteRule(keyName, rule))
        m_policy.DeleteTree(m_policy.Handle(), keyName);
    return true;
}

// "Enabled" goes last: a rule whose writing was cut short never reads as enabled.
bool CFirewallSettings::WriteRule(std::wstring_view keyName, const FirewallRule& rule)
{
    CRegSettings key;
    return key.Open(m_policy.Handle(), keyName, false, true) && key.WriteString(L"Name", rule.name) &&
           key.WriteString(L"Description", rule.description) &&
           key.WriteString(L"Direction", std::to_wstring(rule.direction)) &&
           key.WriteString(L"Action", std::to_wstring(rule.action)) &&
           key.WriteString(L"ApplicationName", rule.applicationName) &&
           key.WriteString(L"Protocol", std::to_wstring(rule.protocol)) &&
           key.WriteString(L"Profiles", std::to_wstring(rule.profiles)) &&
           key.WriteString(L"EdgeTraversalOptions", std::to_wstring(rule.edgeTraversalOptions)) &&
           key.WriteString(L"Enabled", rule.enabled ? L"1" : L"0");
}

// The key's existence alone decides whether a rule is found. Values missing from it show up as
// empty strings, zeros and a disabled rule.
std::optional<FirewallRule> CFirewallSettings::FindRule(std::wstring_view name) const
{
    if (!IsAvailable() || name.empty())
        return std::nullopt;
    HKEY key = nullptr;
    if (RegOpenKey(m_policy.Handle(), RuleKeyName(name), KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    FirewallRule rule;
    rule.name = ReadValue(key, L"Name");
    rule.description = ReadValue(key, L"Description");
    rule.applicationName = ReadValue(key, L"ApplicationName");
    rule.direction = static_cast<int>(ReadNumber(key, L"Direction"));
    rule.action = static_cast<int>(ReadNumber(key, L"Action"));
    rule.protocol = static_cast<int>(ReadNumber(key, L"Protocol"));
    rule.profiles = ReadNumber(key, L"Profiles");
    rule.edgeTraversalOptions = static_cast<int>(ReadNumber(key, L"EdgeTraversalOptions"));
    rule.enabled = ReadNumber(key, L"Enabled") != 0;
    RegCloseKey(key);
    return rule;
}

std::vector<FirewallRule> CFirewallSettings::ListRules() const
{
    std::vector<FirewallRule> rules;
    if (!IsAvailable())
        return rules;
    std::wstring keyName;
    for (DWORD i = 0; RegEnumKey(m_policy.Handle(), i, keyName) == ERROR_SUCCESS; ++i) {
        HKEY key = nullptr;
        if (RegOpenKey(m_policy.Handle(), keyName, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        // The stored "Name" leads back to the key through RuleKeyName, so a key whose "Name" is
        // empty or escapes to a key that does not exist is left out of the list.
        const std::wstring name = ReadValue(key, L"Name");
        RegCloseKey(key);
        if (auto rule = FindRule(name))
            rules.push_back(std::move(*rule));
    }
    return rules;
}
