#pragma once

#include "CHorizontalLayoutUI.h"
#include "CListElementState.h"

namespace duikit {

// A list row made of controls laid out left to right (a row template).
class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    int GetIndex() const override { return m_state.index; }
    void SetIndex(int index) override { m_state.index = index; }
    IListOwnerUI* GetOwner() override { return m_state.owner; }
    void SetOwner(IListOwnerUI* owner) override { m_state.owner = owner; }
    bool IsSelected() const override { return m_state.selected; }
    void Select(bool selected = true) override;

    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC hDC) override;

private:
    CListElementState m_state;
};

}  // namespace duikit
