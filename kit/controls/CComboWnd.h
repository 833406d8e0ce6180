#pragma once

#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "UIEvents.h"

namespace duikit {

class CComboUI;

// The drop-down of a combo: a pop-up list of copies of the combo's entries
// under it. It closes when an entry is chosen, on Escape or a click outside,
// and deletes itself.
class CComboWnd : public CWindowWnd, public INotifyUI {
public:
    explicit CComboWnd(CComboUI* owner);
    bool Open();
    // The combo is going away: close without calling back.
    void Abandon();

    const wchar_t* GetWindowClassName() const override { return L"ComboWnd"; }
    void Notify(TNotifyUI& msg) override;

protected:
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

private:
    CControlUI* BuildList();

    CComboUI* m_owner;
    CPaintManagerUI m_pm;
};

}  // namespace duikit
