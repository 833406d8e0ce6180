#pragma once

#include "CRegSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One inbound rule of the rule collection.
struct FirewallRule {
    std::wstring name;
    std::wstring description;
    std::wstring applicationName;
    int direction = 0;  // 1 inbound
    int action = 0;     // 1 allow
    int protocol = 0;   // 6 TCP
    long long profiles = 0;
    bool enabled = false;
    int edgeTraversalOptions = 0;  // 2 defer to the application
};

// The firewall rules the programs set up, kept in the key store where the
// design's system keeps its own (FirewallRulesKey()). Linux has no firewall
// policy every distribution shares, so this is a record of the rules and
// filters no packets. One sub-key per rule, named after the rule (with "\"
// and "%" escaped, since "\" separates key names); rule names compare without
// regard to case. Not shared between threads.
class CFirewallSettings {
public:
    CFirewallSettings();
    virtual ~CFirewallSettings();
    CFirewallSettings(const CFirewallSettings&) = delete;
    CFirewallSettings& operator=(const CFirewallSettings&) = delete;

    static std::wstring_view FirewallRulesKey();

    // False when the rule collection could not be opened (no rights): then
    // removing does nothing and adding reports success without a rule.
    bool IsAvailable() const { return m_policy.Handle() != nullptr; }

    // A missing rule or a failure is ignored.
    void RemoveRule(std::wstring_view name);
    // Adds an inbound TCP rule allowing `program` in every profile, unless a
    // rule of that name exists already (it is left as it is). False only for
    // an empty name or program; a failed write leaves no half rule behind and
    // still returns true, as the installation goes on without a rule.
    bool AddApplicationRule(std::wstring_view program, std::wstring_view name, std::wstring_view description);

    std::optional<FirewallRule> FindRule(std::wstring_view name) const;
    std::vector<FirewallRule> ListRules() const;

private:
    static std::wstring RuleKeyName(std::wstring_view name);
    bool WriteRule(std::wstring_view keyName, const FirewallRule& rule);

    CRegSettings m_policy;
};
