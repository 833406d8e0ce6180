#pragma once

#include "WebViewKit.h"

// The web-view kit's entry points as resolved from the plugin, one member per
// name. The binding fills the table at start-up and publishes it while the kit
// runs; controls and windows call through it.
struct WkeApi {
#define PICTAVO_WKE_MEMBER(name) decltype(&::name) name = nullptr;
    PICTAVO_WEBVIEW_ENTRY_POINTS(PICTAVO_WKE_MEMBER)
#undef PICTAVO_WKE_MEMBER
};

// The running kit's table, or null while no kit runs (no plugin, no browser).
const WkeApi* GetWkeApi();
void SetWkeApi(const WkeApi* api);
