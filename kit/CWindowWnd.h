#pragma once

#include "KitConstants.h"
#include "KitTypes.h"

namespace duikit {

namespace detail {
class CHostWidget;
class CModalLoop;
}  // namespace detail

// A top-level window: one frameless host widget and a handle in the window
// table. Every message reaches HandleMessage on the UI thread; what a subclass
// does not handle it passes to DefWindowProc, the kit's default handling.
// After the window is destroyed and its last message has returned,
// OnFinalMessage runs once; a window object may delete itself there.
class CWindowWnd {
public:
    CWindowWnd() = default;
    virtual ~CWindowWnd();
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // hwndParent owns the new window: it stays above it and is destroyed first.
    HWND Create(HWND hwndParent, const wchar_t* pstrName, DWORD dwStyle, DWORD dwExStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT);
    HWND Create(HWND hwndParent, const wchar_t* pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc);
    // Over the owner when it is visible, else in the work area of the screen.
    void CenterWindow();
    void ShowWindow(bool bShow = true, bool bTakeFocus = true);
    // Disables the owner and runs a nested loop until the window is destroyed;
    // returns the value given to Close (0 when closed otherwise).
    UINT ShowModal();
    // Asks the window to close; it is destroyed when WM_CLOSE reaches the
    // default handling.
    void Close(UINT nRet = IDOK);
    // An icon registered with RegisterResource under this id.
    void SetIcon(UINT nRes);
    void ResizeClient(int cx = -1, int cy = -1);

    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0);

    virtual const wchar_t* GetWindowClassName() const = 0;

    // The kit's way in: calls HandleMessage and keeps track of re-entry so
    // OnFinalMessage runs only after the outermost message has returned.
    // reachedDefault tells whether the message reached DefWindowProc.
    LRESULT Dispatch(UINT uMsg, WPARAM wParam, LPARAM lParam, bool* reachedDefault = nullptr);
    detail::CHostWidget* GetHostWidget() const { return m_widget; }
    // Destroys the window now (WM_DESTROY, owned windows first); used by
    // DestroyWindow.
    void DestroyNow();

protected:
    virtual LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual void OnFinalMessage(HWND hWnd);
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam);

private:
    void DetachHost();
    void FinishIfDestroyed();
    LRESULT DefSysCommand(WPARAM command);

    HWND m_hWnd = nullptr;
    detail::CHostWidget* m_widget = nullptr;
    detail::CModalLoop* m_modal = nullptr;
    int m_dispatchDepth = 0;
    bool m_destroyed = false;
};

}  // namespace duikit
