#pragma once

#include "IWkeEvent.h"
#include "UIEvents.h"
#include "WebViewKit.h"
#include "controls/CControlUI.h"

// Embeds a web page into a window: the control owns one off-screen view of
// the web-view kit, keeps it as large as itself, draws the view's image when
// the window paints, passes mouse, wheel, keys and focus on to it, shows the
// cursor the page asks for, and hands the page's reports to its listener.
// Without a running kit it is a plain control.
class CWkeWebkitUI : public duikit::CControlUI, public duikit::IMessageFilterUI {
public:
    CWkeWebkitUI() = default;
    ~CWkeWebkitUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    void SetPos(duikit::RECT rc, bool needInvalidate = true) override;
    void DoInit() override;
    void DoEvent(duikit::TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    bool DoPaint(duikit::HDC hDC, const duikit::RECT& rcPaint, duikit::CControlUI* stopControl) override;
    duikit::LRESULT MessageHandler(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                   bool& bHandled) override;

    wkeWebView GetView() const { return m_view; }
    int GetAlpha() const { return m_alpha; }
    // The owner's listener; set once the layout is built.
    void SetEventListener(IWkeEvent* listener) { m_listener = listener; }

    // The system cursor for a kit cursor code.
    static int CursorForKitCode(int code);

private:
    static void OnTitleChanged(wkeWebView view, void* self, const wchar_t* title);
    static void OnURLChanged(wkeWebView view, void* self, const wchar_t* url);
    static void OnLoadingFinish(wkeWebView view, void* self, const wchar_t* url, int result, const wchar_t* reason);
    static bool OnNavigation(wkeWebView view, void* self, int type, const wchar_t* url);
    static void OnPaintUpdated(wkeWebView view, void* self, const wkeViewImage* image, int x, int y, int cx, int cy);

    void HandleMouse(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam);
    bool HandleWheel(duikit::WPARAM wParam, duikit::LPARAM lParam);
    bool HandleContextMenu(duikit::LPARAM lParam);
    void ApplyPageCursor();

    wkeWebView m_view = nullptr;
    int m_alpha = 255;
    IWkeEvent* m_listener = nullptr;
};
