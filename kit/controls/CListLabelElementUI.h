#pragma once

#include "CLabelUI.h"
#include "CListElementState.h"

namespace duikit {

// A list row that is one line of text (also the entries of a combo).
class CListLabelElementUI : public CLabelUI, public IListItemUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    SIZE EstimateSize(SIZE available) override;

    int GetIndex() const override { return m_state.index; }
    void SetIndex(int index) override { m_state.index = index; }
    IListOwnerUI* GetOwner() override { return m_state.owner; }
    void SetOwner(IListOwnerUI* owner) override { m_state.owner = owner; }
    bool IsSelected() const override { return m_state.selected; }
    void Select(bool selected = true) override;

    void DoEvent(TEventUI& event) override;
    void PaintBkColor(HDC hDC) override;
    void PaintText(HDC hDC) override;

private:
    CListElementState m_state;
};

}  // namespace duikit
