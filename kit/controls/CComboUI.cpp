/*
 * Runs a selection box whose entries are its child controls but appear in a separate drop-down
 * window. m_curSel records the choice: adding, removing and SelectItem keep it in step with the
 * child order, and Reindex passes the new positions to the entries. Activate creates the
 * drop-down, and m_drop points to it until DropClosed clears it. Layout, search and painting call
 * the CControlUI versions directly, so the container's handling of children is skipped for the
 * closed box.
 */
#include "CComboUI.h"

#include "AttributeParsing.h"
#include "CComboWnd.h"
#include "CPaintManagerUI.h"
#include "CRenderClip.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

namespace duikit {

namespace {

// Null for a child that is not a list item; callers skip such children.
IListItemUI* AsItem(CControlUI* control)
{
    return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

}  // namespace

CComboUI::CComboUI()
{
    // This padding is for the entries; the "textpadding" attribute sets the box's own,
    // m_rcTextPadding.
    m_info.rcTextPadding = RECT{6, 0, 6, 0};
}

CComboUI::~CComboUI()
{
    // An open drop-down was built with a pointer to this combo, so it must be told before the
    // combo goes away.
    if (m_drop)
        m_drop->Abandon();
}

const wchar_t* CComboUI::GetClass() const
{
    return L"Combo";
}

void* CComboUI::GetInterface(std::wstring_view name)
{
    if (name == L"Combo")
        return this;
    if (name == L"IListOwner")
        return static_cast<IListOwnerUI*>(this);
    return CContainerUI::GetInterface(name);
}

UINT CComboUI::GetControlFlags() const
{
    return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : UIFLAG_TABSTOP;
}

bool CComboUI::AddAt(CControlUI* control, int index)
{
    if (!CContainerUI::AddAt(control, index))
        return false;
    if (IListItemUI* item = AsItem(control))
        item->SetOwner(this);
    // An entry inserted at or before the selection pushes it down: selection 2 with an insert at 1
    // becomes 3. With nothing selected, -1 lies below any valid index and stays.
    if (m_curSel >= index)
        ++m_curSel;
    Reindex();
    // A layout names the selected entry before the entries themselves.
    if (m_curSel < 0 && m_initialSel >= 0 && m_initialSel < GetCount())
        SelectItem(m_initialSel, false, false);
    return true;
}

bool CComboUI::RemoveAt(int index, bool doNotDestroy)
{
    if (!CContainerUI::RemoveAt(index, doNotDestroy))
        return false;
    // Removing the selected entry leaves no selection and sends no event. An earlier removal moves
    // it up: selection 3 becomes 2 after removing entry 1.
    if (m_curSel == index)
        m_curSel = -1;
    else if (m_curSel > index)
        --m_curSel;
    Reindex();
    return true;
}

void CComboUI::RemoveAll()
{
    CContainerUI::RemoveAll();
    // m_initialSel is kept, so refilling the list applies the layout's choice again.
    m_curSel = -1;
}

void CComboUI::Reindex()
{
    for (int i = 0; i < GetCount(); ++i)
        if (IListItemUI* item = AsItem(GetItemAt(i)))
            item->SetIndex(i);
}

CDuiString CComboUI::GetText() const
{
    CControlUI* selected = GetItemAt(m_curSel);
    return selected ? selected->GetText() : CDuiString{};
}

// The focus argument is ignored. A negative index is accepted and clears the selection; an index
// past the end fails and changes nothing.
bool CComboUI::SelectItem(int index, bool, bool triggerEvent)
{
    if (index == m_curSel)
        return true;
    if (index >= 0 && !GetItemAt(index))
        return false;
    const int old = m_curSel;
    if (IListItemUI* previous = AsItem(GetItemAt(old)))
        previous->Select(false);
    // Updated before the entry and listeners are told, so a handler that asks GetCurSel sees the
    // new index. Going from entry 0 to 2 sends 2 and 0; a first selection sends -1 as the old
    // index.
    m_curSel = index;
    if (IListItemUI* next = AsItem(GetItemAt(index)))
        next->Select(true);
    Invalidate();
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, L"itemselect", static_cast<WPARAM>(index), old);
    return true;
}

bool CComboUI::Activate()
{
    // An open drop-down blocks a second one, and without a manager there is no window to open it
    // from.
    if (!CControlUI::Activate() || m_drop || !m_pManager)
        return false;
    m_drop = new CComboWnd(this);
    if (m_drop->Open())
        return true;
    // A drop-down that failed to open still belongs to the combo and is deleted here; clearing
    // m_drop lets a later click try again.
    delete m_drop;
    m_drop = nullptr;
    return false;
}

HWND CComboUI::GetDropWindow() const
{
    return m_drop ? m_drop->GetHWND() : nullptr;
}

void CComboUI::SetPos(RECT rc, bool needInvalidate)
{
    // The entries live in the drop-down; here only the box is laid out.
    CControlUI::SetPos(rc, needInvalidate);
}

void CComboUI::DoEvent(TEventUI& event)
{
    if (!IsEnabled() && IsMouseEvent(event.Type))
        return;
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        m_state |= UISTATE_PUSHED;
        Invalidate();
        // Opens on the press, not on the release as a button does.
        Activate();
        return;
    case UIEVENT_BUTTONUP:
        m_state &= ~UISTATE_PUSHED;
        Invalidate();
        return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
        m_state = event.Type == UIEVENT_MOUSEENTER ? (m_state | UISTATE_HOT) : (m_state & ~UISTATE_HOT);
        Invalidate();
        return;
    case UIEVENT_SCROLLWHEEL: {
        // The high word is a signed distance: 0xFF88 must read as -120, not 65416, or scrolling
        // down would look like scrolling up.
        const auto delta = static_cast<std::int16_t>(HIWORD(event.wParam));
        const int next = m_curSel + (delta > 0 ? -1 : 1);
        // The ends do not wrap. From no selection, scrolling down picks entry 0, while scrolling
        // up gives -2 and is dropped.
        if (next >= 0 && next < GetCount())
            SelectItem(next);
        return;
    }
    default:
        CContainerUI::DoEvent(event);
    }
}

void CComboUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"normalimage")
        m_normalImage = value;
    else if (name == L"hotimage")
        m_hotImage = value;
    else if (name == L"pushedimage")
        m_pushedImage = value;
    else if (name == L"arrowimage")
        m_arrowImage = value;
    else if (name == L"textpadding")
        m_rcTextPadding = ParseRect(value);
    else if (name == L"font")
        m_font = static_cast<int>(ParseInt(value));
    else if (name == L"textcolor")
        m_textColor = ParseColor(value);
    else if (name == L"dropboxsize")
        m_dropBox = ParseSize(value);
    else if (name == L"itemfont")
        m_info.nFont = static_cast<int>(ParseInt(value));
    else if (name == L"itemtextcolor")
        m_info.dwTextColor = ParseColor(value);
    else if (name == L"itemselectedbkcolor")
        m_info.dwSelectedBkColor = ParseColor(value);
    else if (name == L"itemhotbkcolor")
        m_info.dwHotBkColor = ParseColor(value);
    else if (name == L"selectedid") {
        // Remembered as well as applied, since the entries may not exist yet. With "selectedid" 2
        // the call below fails on an empty list, and AddAt selects the entry once the third one is
        // in.
        m_initialSel = static_cast<int>(ParseInt(value));
        SelectItem(m_initialSel, false, false);
    } else
        CContainerUI::SetAttribute(name, value);
}

CControlUI* CComboUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags)
{
    // Entries are not part of the window; hit tests and searches stop here.
    return CControlUI::FindControl(proc, data, flags);
}

bool CComboUI::DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stopControl)
{
    // The base control's painting, not the container's, so the entries are not drawn inside the
    // box.
    if (!CControlUI::DoPaint(hDC, rcPaint, stopControl))
        return false;
    // Must stay a named local: the clip lasts as long as the object, here until the function ends.
    const CRenderClip clip(hDC, m_rcPaint);
    const CDuiString* image = &m_normalImage;
    if ((m_state & UISTATE_PUSHED) && !m_pushedImage.empty())
        image = &m_pushedImage;
    else if ((m_state & UISTATE_HOT) && !m_hotImage.empty())
        image = &m_hotImage;
    if (!image->empty())
        DrawImage(hDC, *image);
    if (!m_arrowImage.empty())
        DrawImage(hDC, m_arrowImage);
    // With the default padding a box from 0 to 100 leaves 4 to 80 for the text, and longer text
    // ends in an ellipsis.
    RECT rc = DeflateRect(m_rcItem, m_rcTextPadding);
    // A text colour of 0 means not set: the manager's default is used, or opaque black without a
    // manager.
    const DWORD color = m_textColor ? m_textColor : m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
    CRenderEngine::DrawText(hDC, m_pManager, rc, GetText(), color, m_font,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    return true;
}

}  // namespace duikit
