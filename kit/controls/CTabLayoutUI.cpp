/*
 * Keeps one page of a container visible and its index right while pages come and go. Each change
 * of pages or selection ends in ShowOnly, except RemoveAll, which has no pages left to show. Only
 * SelectItem raises "tabselect"; adding and removing pages adjust the selection silently.
 */
#include "CTabLayoutUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"

namespace duikit {

const wchar_t* CTabLayoutUI::GetClass() const
{
    return L"TabLayout";
}

void* CTabLayoutUI::GetInterface(std::wstring_view name)
{
    return name == L"TabLayout" ? this : CContainerUI::GetInterface(name);
}

void CTabLayoutUI::ShowOnly(int index)
{
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetVisible(i == index);
}

bool CTabLayoutUI::SelectItem(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    if (index == m_curSel)
        return true;
    const int old = m_curSel;
    // Set before the notification, so a handler that asks GetCurSel gets the new page.
    m_curSel = index;
    ShowOnly(index);
    NeedUpdate();
    Invalidate();
    if (m_pManager)
        m_pManager->SendNotify(this, L"tabselect", static_cast<WPARAM>(index), old);
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* page)
{
    return SelectItem(GetItemIndex(page));
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index)
{
    if (!CContainerUI::AddAt(control, index))
        return false;
    // A page put in at or before the selected one moves it up by one, so the index follows the
    // page.
    if (m_curSel >= index && m_curSel >= 0)
        ++m_curSel;
    // A wanted index may come before its page exists: with 2 wanted, the first two pages stay
    // hidden and the third is selected on arrival.
    if (m_curSel < 0 && GetCount() > m_initialSel)
        m_curSel = m_initialSel;
    ShowOnly(m_curSel);
    return true;
}

bool CTabLayoutUI::RemoveAt(int index, bool doNotDestroy)
{
    if (!CContainerUI::RemoveAt(index, doNotDestroy))
        return false;
    // With three pages and the last selected, removing it leaves index 2 of 2 pages, so it drops
    // to 1. Removing a selected page in the middle keeps the index, and the following page takes
    // its place.
    if (index < m_curSel || m_curSel >= GetCount())
        --m_curSel;
    if (m_curSel < 0 && GetCount() > 0)
        m_curSel = 0;
    ShowOnly(m_curSel);
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    CContainerUI::RemoveAll();
    m_curSel = -1;
}

void CTabLayoutUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name != L"selectedid")
        return CContainerUI::SetAttribute(name, value);
    m_initialSel = static_cast<int>(ParseInt(value));
    if (m_initialSel < GetCount())
        SelectItem(m_initialSel);
}

}  // namespace duikit
