#pragma once

#include "KitTypes.h"
#include "UIEvents.h"

#include <string>
#include <string_view>

namespace duikit {

class CPaintManagerUI;
class CControlUI;
using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, void*);

// The base of every control: a rectangle in its window with a name, a text,
// colours, a background image and a border. It paints itself, handles the
// events its paint manager gives it and raises notifications; it holds no
// business logic. A control is owned by its parent container (the root by its
// paint manager).
class CControlUI {
public:
    CControlUI();
    virtual ~CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;

    virtual const wchar_t* GetClass() const;
    // This control seen as the named class ("Control", "Button", ...), or null.
    virtual void* GetInterface(std::wstring_view name);
    virtual UINT GetControlFlags() const;

    const CDuiString& GetName() const { return m_name; }
    void SetName(std::wstring_view name) { m_name = name; }
    virtual CDuiString GetText() const { return m_text; }
    virtual void SetText(std::wstring_view text);
    const CDuiString& GetToolTip() const { return m_tooltip; }
    void SetToolTip(std::wstring_view text) { m_tooltip = text; }
    const CDuiString& GetUserData() const { return m_userData; }
    void SetUserData(std::wstring_view data) { m_userData = data; }
    UINT_PTR GetTag() const { return m_tag; }
    void SetTag(UINT_PTR tag) { m_tag = tag; }

    CPaintManagerUI* GetManager() const { return m_pManager; }
    CControlUI* GetParent() const { return m_pParent; }
    virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);

    // Visible only when both the control and every ancestor say so.
    bool IsVisible() const { return m_visible && m_internVisible; }
    virtual void SetVisible(bool visible = true);
    // Set by containers (a tab page not shown); independent of SetVisible.
    virtual void SetInternVisible(bool visible = true);
    bool IsEnabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled = true);
    bool IsMouseEnabled() const { return m_mouseEnabled; }
    void SetMouseEnabled(bool enabled = true) { m_mouseEnabled = enabled; }
    bool IsFocused() const { return m_focused; }
    virtual void SetFocus();
    bool IsFloat() const { return m_float; }
    void SetFloat(bool isFloat = true);

    const RECT& GetPos() const { return m_rcItem; }
    virtual void SetPos(RECT rc, bool needInvalidate = true);
    // Layout hints: fixed position (float controls), fixed size (0 = stretch).
    POINT GetFixedXY() const { return m_fixedXY; }
    void SetFixedXY(POINT pt);
    long GetFixedWidth() const { return m_fixedSize.cx; }
    void SetFixedWidth(long cx);
    long GetFixedHeight() const { return m_fixedSize.cy; }
    void SetFixedHeight(long cy);
    long GetMinWidth() const { return m_minSize.cx; }
    long GetMinHeight() const { return m_minSize.cy; }
    long GetMaxWidth() const { return m_maxSize.cx; }
    long GetMaxHeight() const { return m_maxSize.cy; }
    const RECT& GetPadding() const { return m_rcPadding; }
    void SetPadding(RECT rc);
    virtual SIZE EstimateSize(SIZE available);

    DWORD GetBkColor() const { return m_bkColor; }
    void SetBkColor(DWORD argb);
    DWORD GetBorderColor() const { return m_borderColor; }
    void SetBorderColor(DWORD argb);
    int GetBorderSize() const { return m_borderSize; }
    void SetBorderSize(int size);
    SIZE GetBorderRound() const { return m_borderRound; }
    void SetBorderRound(SIZE round);
    const CDuiString& GetBkImage() const { return m_bkImage; }
    void SetBkImage(std::wstring_view description);

    void Invalidate();
    bool IsUpdateNeeded() const { return m_updateNeeded; }
    void NeedUpdate();
    void NeedParentUpdate();

    // Called once the control is in a window.
    virtual void DoInit();
    void Init();
    // Mouse events of a control that takes no mouse input go to its parent.
    void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);
    virtual bool Activate();

    virtual void SetAttribute(std::wstring_view name, std::wstring_view value);
    // name="value" pairs separated by blanks (a class's default attributes).
    void ApplyAttributeList(std::wstring_view list);

    virtual CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags);

    // False when painting stopped at stopControl.
    virtual bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    // Draws an image description (see CRenderEngine) inside this control.
    bool DrawImage(HDC hDC, std::wstring_view description);

    // Timers arrive in DoEvent as UIEVENT_TIMER with the id in wParam.
    bool SetTimer(UINT id, UINT milliseconds);
    bool KillTimer(UINT id);

protected:
    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    CDuiString m_name;
    CDuiString m_text;
    CDuiString m_tooltip;
    CDuiString m_userData;
    UINT_PTR m_tag = 0;
    bool m_visible = true;
    bool m_internVisible = true;
    bool m_enabled = true;
    bool m_mouseEnabled = true;
    bool m_focused = false;
    bool m_float = false;
    bool m_updateNeeded = true;
    RECT m_rcItem;
    RECT m_rcPaint;
    RECT m_rcPadding;
    POINT m_fixedXY;
    SIZE m_fixedSize;
    SIZE m_minSize;
    SIZE m_maxSize{9999, 9999};
    DWORD m_bkColor = 0;
    DWORD m_borderColor = 0;
    int m_borderSize = 0;
    SIZE m_borderRound;
    CDuiString m_bkImage;
};

}  // namespace duikit
