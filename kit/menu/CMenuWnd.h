#pragma once

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "CWndShadow.h"

namespace duikit {

class CMenuUI;

// The borderless top-most window of one menu. It never takes the focus; its
// keys (Enter, Escape and the arrows) navigate its menu. The menu's controls
// belong to the menu layout, so the window gives them back when it closes.
// The object deletes itself after its window is destroyed.
class CMenuWnd : public CWindowWnd {
public:
    explicit CMenuWnd(CMenuUI* menu) : m_menu(menu) {}

    const wchar_t* GetWindowClassName() const override { return L"MenuWndCls"; }
    CPaintManagerUI& GetPaintManager() { return m_pm; }

protected:
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    void OnKeyDown(WPARAM key);

    CMenuUI* m_menu;
    CPaintManagerUI m_pm;
    CWndShadow m_shadow;
};

}  // namespace duikit
