/*
 * Keeps a header and a scrolling body as its two real children and redirects the container
 * operations to the body, so callers see only rows. Adding a control sorts it into header or body,
 * makes the list the row's owner and renumbers the rows behind it. m_curSel, the rows' selected
 * flags and their stored indexes describe the same state, so each insertion, move, removal or
 * selection has to update them together. Rows come back through SelectItem when they are clicked.
 */
#include "CListUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "KitGeometry.h"

namespace duikit {

namespace {

// Null for a control that isn't a list row; such controls may sit in the body but can't be
// selected.
IListItemUI* AsItem(CControlUI* control)
{
    return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

}  // namespace

CListUI::CListUI() : m_header(new CListHeaderUI), m_body(new CVerticalLayoutUI)
{
    m_body->EnableScrollBar(true);
    m_header->SetVisible(false);  // until it gets titles
    // The qualified calls are needed: the list's own AddAt would treat these two as a header
    // replacement and a row.
    CVerticalLayoutUI::AddAt(m_header, 0);
    CVerticalLayoutUI::AddAt(m_body, 1);
}

const wchar_t* CListUI::GetClass() const
{
    return L"List";
}

void* CListUI::GetInterface(std::wstring_view name)
{
    if (name == L"List")
        return this;
    if (name == L"IListOwner")
        return static_cast<IListOwnerUI*>(this);
    return CVerticalLayoutUI::GetInterface(name);
}

CControlUI* CListUI::GetItemAt(int index) const
{
    return m_body->GetItemAt(index);
}

int CListUI::GetItemIndex(CControlUI* control) const
{
    return m_body->GetItemIndex(control);
}

bool CListUI::SetItemIndex(CControlUI* control, int index)
{
    if (!m_body->SetItemIndex(control, index))
        return false;
    // A move can shift the selected row as well as those around it, so the selection index is
    // found again from the rows' own flags. No "itemselect" is sent, since the same row stays
    // selected.
    Reindex(0);
    m_curSel = -1;
    for (int i = 0; i < GetCount(); ++i)
        if (IListItemUI* item = AsItem(GetItemAt(i)); item && item->IsSelected())
            m_curSel = i;
    return true;
}

int CListUI::GetCount() const
{
    return m_body->GetCount();
}

bool CListUI::AddToHeader(CControlUI* control)
{
    if (auto* header = static_cast<CListHeaderUI*>(control->GetInterface(L"ListHeader"))) {
        // A header from the layout replaces the empty one.
        CVerticalLayoutUI::RemoveAt(CVerticalLayoutUI::GetItemIndex(m_header));
        // The pointer must follow the replacement, as later titles and the "header" attribute go
        // through it.
        m_header = header;
        return CVerticalLayoutUI::AddAt(header, 0);
    }
    // The first title makes the header appear, unless the "header" attribute has hidden it.
    m_header->SetVisible(!m_headerHidden);
    return m_header->Add(control);
}

bool CListUI::Add(CControlUI* control)
{
    return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index)
{
    if (!control)
        return false;
    if (control->GetInterface(L"ListHeader") || control->GetInterface(L"ListHeaderItem"))
        return AddToHeader(control);
    if (!m_body->AddAt(control, index))
        return false;
    if (IListItemUI* item = AsItem(control))
        item->SetOwner(this);
    // Inserting at or before the selected row pushes it down: with row 3 selected, an insertion at
    // 1 makes the selection 4, while one at 4 leaves it at 3.
    if (m_curSel >= index)
        ++m_curSel;
    Reindex(index);
    return true;
}

bool CListUI::Remove(CControlUI* control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CListUI::RemoveAt(int index, bool doNotDestroy)
{
    if (!m_body->RemoveAt(index, doNotDestroy))
        return false;
    // Removing the selected row clears the selection without a notification and selects no
    // neighbour. Removing an earlier row moves the index up by one, so 3 becomes 2.
    if (m_curSel == index)
        m_curSel = -1;
    else if (m_curSel > index)
        --m_curSel;
    Reindex(index);
    return true;
}

void CListUI::RemoveAll()
{
    m_body->RemoveAll();
    m_curSel = -1;
}

void CListUI::Reindex(int from)
{
    for (int i = std::max(0, from); i < GetCount(); ++i)
        if (IListItemUI* item = AsItem(GetItemAt(i)))
            item->SetIndex(i);
}

bool CListUI::SelectItem(int index, bool takeFocus, bool triggerEvent)
{
    if (index == m_curSel)
        return true;
    IListItemUI* next = AsItem(GetItemAt(index));
    // An index of -1 passes with no row and clears the selection; an index of 0 or more must name
    // a list row, or nothing changes.
    if (index >= 0 && !next)
        return false;
    const int old = m_curSel;
    if (IListItemUI* previous = AsItem(GetItemAt(old)))
        previous->Select(false);
    // Set before the focus moves and the notification goes out, so that a handler calling
    // GetCurSel gets the new index.
    m_curSel = index;
    if (next) {
        next->Select(true);
        EnsureVisible(index);
        if (takeFocus)
            GetItemAt(index)->SetFocus();
    }
    // When the selection is cleared, -1 travels as a WPARAM and has to be cast back to int by the
    // receiver.
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, L"itemselect", static_cast<WPARAM>(index), old);
    return true;
}

void CListUI::EnsureVisible(int index)
{
    CControlUI* row = GetItemAt(index);
    if (!row || !m_pManager)
        return;
    // Brings pending layout up to date first, because the row positions read below would otherwise
    // be stale, for instance for a row just added.
    m_pManager->UpdateLayout();
    const RECT view = DeflateRect(m_body->GetPos(), m_body->GetInset());
    const RECT rc = row->GetPos();
    // Scrolls only as far as needed. With a view from 100 to 300, a row from 290 to 314 adds 14 to
    // the scroll position and one from 80 to 104 takes off 20.
    if (rc.top < view.top)
        m_body->SetScrollPos(m_body->GetScrollPos() - (view.top - rc.top));
    else if (rc.bottom > view.bottom)
        m_body->SetScrollPos(m_body->GetScrollPos() + (rc.bottom - view.bottom));
}

void CListUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"header") {
        m_headerHidden = value == L"hidden";
        m_header->SetVisible(!m_headerHidden && m_header->GetCount() > 0);
    } else if (name == L"itemfont")
        m_info.nFont = static_cast<int>(ParseInt(value));
    else if (name == L"itemtextcolor")
        m_info.dwTextColor = ParseColor(value);
    else if (name == L"itembkcolor")
        m_info.dwBkColor = ParseColor(value);
    else if (name == L"itemselectedtextcolor")
        m_info.dwSelectedTextColor = ParseColor(value);
    else if (name == L"itemselectedbkcolor")
        m_info.dwSelectedBkColor = ParseColor(value);
    else if (name == L"itemhottextcolor")
        m_info.dwHotTextColor = ParseColor(value);
    else if (name == L"itemhotbkcolor")
        m_info.dwHotBkColor = ParseColor(value);
    else if (name == L"itemlinecolor")
        m_info.dwLineColor = ParseColor(value);
    else if (name == L"itemtextpadding")
        m_info.rcTextPadding = ParseRect(value);
    else if (name == L"itemalign") {
        const UINT h = value == L"center" ? DT_CENTER : value == L"right" ? DT_RIGHT : DT_LEFT;
        m_info.uTextStyle = (m_info.uTextStyle & ~(DT_CENTER | DT_RIGHT)) | h;
    } else if (name == L"vscrollbar")
        m_body->EnableScrollBar(ParseBool(value));
    else if (name == L"childpadding")
        m_body->SetChildPadding(static_cast<int>(ParseInt(value)));
    else
        CVerticalLayoutUI::SetAttribute(name, value);
}

}  // namespace duikit
