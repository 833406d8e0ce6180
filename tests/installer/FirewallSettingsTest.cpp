/*
 * Checks the firewall rules that CFirewallSettings adds, finds, lists and removes in a key store.
 * The fixture points PICTAVO_REGISTRY_DIR into a temporary folder before each test, so rules do
 * not carry over from one test to the next. RuleNames and some checks read through a new
 * CFirewallSettings, so they see what the store holds and not what one object remembers.
 */
#include "CFirewallSettings.h"

#include "EnvironmentScope.h"
#include "TempDir.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

namespace {

// What the installer does on every run: drop the old rule, add a fresh one.
void InstallRule(const std::wstring& program, const std::wstring& name)
{
    CFirewallSettings firewall;
    // AddApplicationRule leaves an existing rule of the same name alone, so without this call a
    // reinstall would keep the old program path.
    firewall.RemoveRule(name);
    EXPECT_TRUE(firewall.AddApplicationRule(program, name, program));
}

std::vector<std::wstring> RuleNames()
{
    std::vector<std::wstring> names;
    for (const FirewallRule& rule : CFirewallSettings().ListRules())
        names.push_back(rule.name);
    return names;
}

class FirewallSettingsTest : public ::testing::Test {
protected:
    // Each test gets a key store of its own.
    TempDir m_store;
    // Has to stay below m_store: its initial value uses that folder, and it is destroyed before
    // the folder is.
    EnvironmentScope m_registry{"PICTAVO_REGISTRY_DIR", (m_store / "registry").string()};
};

TEST_F(FirewallSettingsTest, InstallingTwiceLeavesOneFreshInboundTcpRule)
{
    InstallRule(L"/opt/Pictavo/Pictavo.exe", L"Pictavo");
    InstallRule(L"/opt/Pictavo 2/Pictavo.exe", L"Pictavo");

    const std::vector<FirewallRule> rules = CFirewallSettings().ListRules();
    ASSERT_EQ(rules.size(), 1u);
    const FirewallRule& rule = rules[0];
    EXPECT_EQ(rule.name, L"Pictavo");
    EXPECT_EQ(rule.applicationName, L"/opt/Pictavo 2/Pictavo.exe");
    EXPECT_EQ(rule.description, L"/opt/Pictavo 2/Pictavo.exe");
    EXPECT_EQ(rule.direction, 1);
    EXPECT_EQ(rule.action, 1);
    EXPECT_EQ(rule.protocol, 6);
    EXPECT_EQ(rule.profiles, 0x7FFFFFFF);
    EXPECT_EQ(rule.edgeTraversalOptions, 2);
    EXPECT_TRUE(rule.enabled);
}

TEST_F(FirewallSettingsTest, AnExistingRuleIsLeftAsItIs)
{
    CFirewallSettings firewall;
    ASSERT_TRUE(firewall.AddApplicationRule(L"/opt/old/Pictavo.exe", L"Pictavo", L"old"));
    // Names that differ only in case count as one rule. Adding the second reports success, yet the
    // first keeps its program.
    EXPECT_TRUE(firewall.AddApplicationRule(L"/opt/new/Pictavo.exe", L"PICTAVO", L"new"));
    const auto rule = firewall.FindRule(L"pictavo");
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->applicationName, L"/opt/old/Pictavo.exe");
    EXPECT_EQ(RuleNames(), std::vector<std::wstring>{L"Pictavo"});
}

TEST_F(FirewallSettingsTest, RulesAreFoundAndRemovedByTheirExactName)
{
    // "\" separates key names and "%" starts the escapes, so each must stay
    // part of its own rule's name.
    const std::wstring names[] = {L"Pictavo", L"acce_halden", L"a\\b", L"a%5Cb", L"100% 图片", L"..", L"x/y"};
    CFirewallSettings firewall;
    for (const auto& name : names)
        ASSERT_TRUE(firewall.AddApplicationRule(L"/opt/p/" + name, name, L""));
    // Without an escape for "%" itself, "a\b" would be stored as "a%5Cb" and the two names would
    // share one key.
    EXPECT_EQ(RuleNames().size(), std::size(names));
    for (const auto& name : names) {
        SCOPED_TRACE(platform::WideToUtf8(name));
        const auto rule = firewall.FindRule(name);
        ASSERT_TRUE(rule);
        EXPECT_EQ(rule->name, name);
        EXPECT_EQ(rule->applicationName, L"/opt/p/" + name);
    }
    for (const auto& name : names) {
        SCOPED_TRACE(platform::WideToUtf8(name));
        // The count has to fall by exactly one each time, so removing "a\b" must leave "a%5Cb" in
        // place.
        const size_t before = RuleNames().size();
        firewall.RemoveRule(name);
        EXPECT_FALSE(firewall.FindRule(name));
        EXPECT_EQ(RuleNames().size(), before - 1);
    }
    // Removing a name that is not there, or an empty one, has to pass without an error.
    firewall.RemoveRule(L"never added");
    firewall.RemoveRule(L"");
}

TEST_F(FirewallSettingsTest, EmptyNameOrProgramAddsNothing)
{
    CFirewallSettings firewall;
    EXPECT_FALSE(firewall.AddApplicationRule(L"", L"Pictavo", L""));
    EXPECT_FALSE(firewall.AddApplicationRule(L"/opt/Pictavo/Pictavo.exe", L"", L""));
    EXPECT_TRUE(RuleNames().empty());
}

TEST_F(FirewallSettingsTest, WithoutAKeyStoreTheInstallationGoesOnWithoutARule)
{
    // A file where the store's folder should be: nothing can be opened there.
    WriteTextFile(m_store / "not-a-folder", "");
    m_registry.Set((m_store / "not-a-folder").string());
    CFirewallSettings firewall;
    EXPECT_FALSE(firewall.IsAvailable());
    // Without a store the answer is true even though no rule is kept, unlike an empty name or
    // program, which gives false.
    EXPECT_TRUE(firewall.AddApplicationRule(L"/opt/Pictavo/Pictavo.exe", L"Pictavo", L""));
    firewall.RemoveRule(L"Pictavo");
    EXPECT_FALSE(firewall.FindRule(L"Pictavo"));
    EXPECT_TRUE(firewall.ListRules().empty());
}

}  // namespace
