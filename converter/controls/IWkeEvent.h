#pragma once

#include "WebViewKit.h"

// What the web view control reports about its page, to the one listener its
// owner names. Called on the user-interface thread.
class IWkeEvent {
public:
    // True lets the navigation go on.
    virtual bool OnNavigation(wkeWebView view, int navigationType, const wchar_t* url) = 0;
    // result: 0 loaded, 1 failed, 2 cancelled.
    virtual void OnLoadingFinish(wkeWebView view, const wchar_t* url, int result, const wchar_t* reason) = 0;
    virtual void OnTitleChanged(wkeWebView view, const wchar_t* title) = 0;
    virtual void OnURLChanged(wkeWebView view, const wchar_t* url) = 0;

protected:
    ~IWkeEvent() = default;
};
