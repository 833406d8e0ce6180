/*
 * Adds a lasting selected state to a button, with its own colours and images. Options with a group
 * name register with the paint manager, which lists the members of each group; Selected uses that
 * list to deselect the others. SetGroup, SetManager and the destructor keep the registration in
 * step with the group name and manager.
 */
#include "COptionUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderEngine.h"

namespace duikit {

COptionUI::~COptionUI()
{
    // The manager's group list holds plain pointers, so the option must leave it before it dies.
    if (m_pManager && !m_group.empty())
        m_pManager->RemoveOptionGroup(m_group, this);
}

const wchar_t* COptionUI::GetClass() const
{
    return L"Option";
}

void* COptionUI::GetInterface(std::wstring_view name)
{
    return name == L"Option" ? this : CButtonUI::GetInterface(name);
}

void COptionUI::SetGroup(std::wstring_view group)
{
    if (m_group == group)
        return;
    if (m_pManager && !m_group.empty())
        m_pManager->RemoveOptionGroup(m_group, this);
    m_group = group;
    if (m_pManager && !m_group.empty())
        m_pManager->AddOptionGroup(m_group, this);
    // The state stays the same, but a selected option deselects the members of the group it has
    // just joined, without notifications.
    Selected(m_selected, false);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // Has to happen while m_pManager still points to the old manager, since the base call below
    // replaces it.
    if (m_pManager && m_pManager != manager && !m_group.empty())
        m_pManager->RemoveOptionGroup(m_group, this);
    CButtonUI::SetManager(manager, parent, init);
    if (m_pManager && !m_group.empty())
        m_pManager->AddOptionGroup(m_group, this);
    if (m_selected)
        Selected(true, false);
}

void COptionUI::Selected(bool selected, bool triggerEvent)
{
    // Runs even when this option is already selected, which SetGroup and SetManager rely on. The
    // nested calls pass false and so skip this loop, which ends the recursion.
    if (selected && m_pManager && !m_group.empty())
        for (CControlUI* other : m_pManager->GetOptionGroup(m_group))
            if (other != this)
                static_cast<COptionUI*>(other)->Selected(false, triggerEvent);
    if (m_selected == selected)
        return;
    m_selected = selected;
    Invalidate();
    // In a group only the newly selected option notifies: switching from one to another raises a
    // single "selectchanged".
    const bool notify = m_group.empty() || selected;
    if (triggerEvent && notify && m_pManager)
        m_pManager->SendNotify(this, L"selectchanged");
}

bool COptionUI::Activate()
{
    if (!CButtonUI::Activate())
        return false;
    // An option without a group toggles; one in a group stays selected when activated again, so a
    // click can't leave the group empty.
    Selected(m_group.empty() ? !m_selected : true);
    return true;
}

void COptionUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"group")
        SetGroup(value);
    else if (name == L"selected")
        Selected(ParseBool(value), false);
    else if (name == L"selectedimage")
        m_selectedImage = value;
    else if (name == L"selectedhotimage")
        m_selectedHotImage = value;
    else if (name == L"selectedtextcolor")
        m_selectedTextColor = ParseColor(value);
    else if (name == L"selectedbkcolor")
        m_selectedBkColor = ParseColor(value);
    else
        CButtonUI::SetAttribute(name, value);
}

DWORD COptionUI::CurrentTextColor() const
{
    if (m_selected && IsEnabled() && m_selectedTextColor)
        return m_selectedTextColor;
    return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(HDC hDC)
{
    if (m_selected && m_selectedBkColor)
        return CRenderEngine::DrawColor(hDC, m_rcItem, m_selectedBkColor);
    CButtonUI::PaintBkColor(hDC);
}

void COptionUI::PaintStatusImage(HDC hDC)
{
    if (m_selected && IsEnabled()) {
        const bool hot = (m_buttonState & UISTATE_HOT) != 0;
        // Without a hot image the plain selected one serves for hover too. If no image is set or
        // drawing fails, the button's own state images are used.
        const CDuiString& image = hot && !m_selectedHotImage.empty() ? m_selectedHotImage : m_selectedImage;
        if (!image.empty() && DrawImage(hDC, image))
            return;
    }
    CButtonUI::PaintStatusImage(hDC);
}

}  // namespace duikit
