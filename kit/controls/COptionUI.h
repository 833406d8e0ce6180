#pragma once

#include "CButtonUI.h"

namespace duikit {

// A button that stays selected. Options of one group exclude each other; a
// newly selected option raises "selectchanged" (an option without a group
// raises it on every change).
class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    const CDuiString& GetGroup() const { return m_group; }
    void SetGroup(std::wstring_view group);
    bool IsSelected() const { return m_selected; }
    virtual void Selected(bool selected, bool triggerEvent = true);

    bool Activate() override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintBkColor(HDC hDC) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    DWORD CurrentTextColor() const override;

    bool m_selected = false;
    CDuiString m_group;
    CDuiString m_selectedImage;
    CDuiString m_selectedHotImage;
    DWORD m_selectedTextColor = 0;
    DWORD m_selectedBkColor = 0;
};

}  // namespace duikit
