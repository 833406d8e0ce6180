#pragma once

#include "CControlUI.h"

#include <vector>

namespace duikit {

// A control that owns child controls. Plain containers give every child the
// inner rectangle (inside the inset); layouts stack them. Float children are
// placed by their own position relative to the container. Removed children
// are deleted on the next loop turn, so a child may remove itself from inside
// its own event or notification.
class CContainerUI : public CControlUI {
public:
    ~CContainerUI() override;

    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    virtual CControlUI* GetItemAt(int index) const;
    virtual int GetItemIndex(CControlUI* control) const;
    virtual bool SetItemIndex(CControlUI* control, int index);
    virtual int GetCount() const { return static_cast<int>(m_items.size()); }
    // Takes ownership on success; on failure (bad index) the control stays the caller's.
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    virtual bool Remove(CControlUI* control, bool doNotDestroy = false);
    virtual bool RemoveAt(int index, bool doNotDestroy = false);
    virtual void RemoveAll();

    const RECT& GetInset() const { return m_rcInset; }
    void SetInset(RECT rc);
    int GetChildPadding() const { return m_childPadding; }
    void SetChildPadding(int padding);
    // Vertical scrolling (layouts taller than their box).
    void EnableScrollBar(bool enable = true);
    long GetScrollPos() const { return m_scrollPos; }
    long GetScrollRange() const { return m_scrollRange; }
    void SetScrollPos(long pos);

    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void SetInternVisible(bool visible = true) override;
    void SetVisible(bool visible = true) override;
    void SetPos(RECT rc, bool needInvalidate = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl) override;

protected:
    // The inner rectangle children share (scroll bar excluded).
    RECT InnerRect() const;
    void SetFloatPos(CControlUI* control);
    // Call from SetPos of a layout once its content height is known.
    void UpdateScrollRange(long contentHeight, long boxHeight);
    void PaintScrollBar(HDC hDC);
    void Detach(CControlUI* control, bool doNotDestroy);
    CControlUI* FindInChildren(FINDCONTROLPROC proc, void* data, UINT flags);

    static constexpr int kScrollBarWidth = 8;
    std::vector<CControlUI*> m_items;
    RECT m_rcInset;
    int m_childPadding = 0;
    bool m_scrollEnabled = false;
    long m_scrollPos = 0;
    long m_scrollRange = 0;
};

}  // namespace duikit
