/*
 * Binds a web view kit to plugin libraries that are absent, incomplete, left without a browser, or
 * complete, and checks what each case leaves behind. The callback given to Bind gathers the names
 * of missing entry points, while GetWkeApi tells whether a usable kit has been published to the
 * rest of the process. Bind also starts the plugin, so whatever the start depends on has to be set
 * up before it.
 */
#include "CWebViewKit.h"
#include "EnvironmentScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WebViewKit, WithoutThePluginTheConverterGoesOnSilently)
{
    std::vector<std::wstring> reported;
    CWebViewKit kit;
    EXPECT_FALSE(kit.Bind(PICTAVO_PLUGIN_DIR "/no-such-libwebview.so",
                          [&](const std::wstring& name) { reported.push_back(name); }));
    EXPECT_FALSE(kit.IsLoaded());
    EXPECT_TRUE(reported.empty());
}

TEST(WebViewKit, APartialPluginIsStartedOnceAndEachMissingEntryPointReportedOnce)
{
    std::vector<std::wstring> reported;
    CWebViewKit kit;
    ASSERT_TRUE(kit.Bind(PICTAVO_PLUGIN_DIR "/libpartial_webview_plugin.so",
                         [&](const std::wstring& name) { reported.push_back(name); }));
    // References into the plugin's own counters, so the check after Shutdown reads the current
    // value and not one taken here.
    const int& initializeCalls = *static_cast<int*>(kit.Resolve("g_initializeCalls"));
    const int& shutdownCalls = *static_cast<int*>(kit.Resolve("g_shutdownCalls"));
    EXPECT_EQ(initializeCalls, 1);
    EXPECT_EQ(*static_cast<const void**>(kit.Resolve("g_initializeSettings")), nullptr) << "started with no settings";

    // The two skipped names are the ones this plugin does export. The comparison also fixes the
    // order, which must be that of EntryPoints().
    std::vector<std::wstring> expected;
    for (const char* name : CWebViewKit::EntryPoints()) {
        const std::string entry = name;
        if (entry != "wkeInitializeEx" && entry != "wkeShutdown")
            expected.emplace_back(entry.begin(), entry.end());
    }
    EXPECT_EQ(reported, expected);

    EXPECT_EQ(GetWkeApi(), nullptr) << "a partial kit is left unused";

    kit.Shutdown();
    kit.Shutdown();
    EXPECT_EQ(shutdownCalls, 1) << "ended once";
}

TEST(WebViewKit, ThePluginWithoutABrowserFailsWithAReasonAndPublishesNothing)
{
    const EnvironmentScope noBrowser("PICTAVO_WEBVIEW_BROWSER", "/nonexistent/chromium");
    std::vector<std::wstring> reported;
    CWebViewKit kit;
    EXPECT_FALSE(
        kit.Bind(PICTAVO_BIN_DIR "/libwebview.so", [&](const std::wstring& name) { reported.push_back(name); }));
    EXPECT_NE(kit.Problem().find("chromium-headless-shell"), std::string::npos) << kit.Problem();
    EXPECT_EQ(GetWkeApi(), nullptr);
    // An empty list shows that the failure came from the start and not from a missing entry point.
    EXPECT_TRUE(reported.empty());
}

TEST(WebViewKit, OurPluginExportsEveryEntryPointAndIsPublishedWhileItRuns)
{
    std::vector<std::wstring> reported;
    CWebViewKit kit;
    ASSERT_TRUE(
        kit.Bind(PICTAVO_BIN_DIR "/libwebview.so", [&](const std::wstring& name) { reported.push_back(name); }));
    EXPECT_TRUE(reported.empty());
    ASSERT_NE(GetWkeApi(), nullptr);
    EXPECT_EQ(GetWkeApi()->wkeShutdown, kit.Resolve("wkeShutdown"));
    kit.Shutdown();
    EXPECT_EQ(GetWkeApi(), nullptr);
}

}  // namespace
