#pragma once

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "IDialogBuilderCallback.h"
#include "UIEvents.h"

#include <string>

namespace duikit {

// Where a window's layout comes from (GetResourceType).
constexpr UINT UILIB_FILE = 1;         // the skin folder on disk
constexpr UINT UILIB_ZIP = 2;          // a zip file in the resource path
constexpr UINT UILIB_ZIPRESOURCE = 4;  // a zip embedded in the program ("ZIPRES")

// A window built from a layout. On WM_CREATE it points the kit at the skin,
// builds the control tree (asking CreateControl for tags the kit does not
// know) and then calls InitWindow. Every message goes first to
// HandleCustomMessage, then to the On... handlers, then to the paint manager
// (whose first filter is MessageHandler), then to the default handling.
// Notifications arrive in Notify, which routes "click" to OnClick.
class WindowImplBase : public CWindowWnd, public INotifyUI, public IMessageFilterUI, public IDialogBuilderCallback {
public:
    WindowImplBase() = default;
    ~WindowImplBase() override;

    CPaintManagerUI& GetPaintManager() { return m_pm; }

    virtual std::wstring GetSkinFolder() { return {}; }
    virtual std::wstring GetSkinFile() = 0;
    virtual UINT GetResourceType() const { return UILIB_FILE; }
    virtual std::wstring GetZIPFileName() const { return {}; }
    virtual UINT GetResourceID() const { return 0; }

    virtual void InitWindow() {}
    void Notify(TNotifyUI& msg) override;
    virtual void OnClick(TNotifyUI& msg);
    CControlUI* CreateControl(std::wstring_view className) override;
    // The kit's key response: Escape closes with IDCANCEL, Enter clicks the
    // focused button.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

protected:
    virtual LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    // Each sets bHandled; the defaults leave the message to the kit.
    virtual LRESULT OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnDestroy(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnChar(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
    virtual LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

    CPaintManagerUI m_pm;

private:
    bool PrepareSkin();
    LRESULT HandleKnownMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled);
};

}  // namespace duikit
