/*
 * Turns mouse and key events on a menu row into calls on the menu that holds it. Entering selects
 * and expands the row, and releasing the button hands the command to the CDuiMenu behind the menu.
 */
#include "CMenuElementUI.h"

#include "CDuiMenu.h"
#include "CMenuUI.h"
#include "CPaintManagerUI.h"
#include "KitConstants.h"

namespace duikit {

const wchar_t* CMenuElementUI::GetClass() const
{
    return L"MenuItem";
}

void* CMenuElementUI::GetInterface(std::wstring_view name)
{
    if (name == L"MenuItem")
        return this;
    return CListContainerElementUI::GetInterface(name);
}

// The list owner need not be a menu, hence the checked cast.
CMenuUI* CMenuElementUI::GetOwnerMenu()
{
    return dynamic_cast<CMenuUI*>(GetOwner());
}

void CMenuElementUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"extendmenu")
        m_subMenuName = value;
    else if (name == L"command")
        m_command = value;
    else
        CListContainerElementUI::SetAttribute(name, value);
}

// Notifies only if the base class accepted the activation.
bool CMenuElementUI::Activate()
{
    if (!CListContainerElementUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, L"itemactivate");
    return true;
}

void CMenuElementUI::DoEvent(TEventUI& event)
{
    // Outside a menu, or while disabled, the row gets plain list behaviour and can neither expand
    // nor choose.
    CMenuUI* menu = GetOwnerMenu();
    if (!menu || !IsEnabled())
        return CListContainerElementUI::DoEvent(event);
    switch (event.Type) {
    case UIEVENT_MOUSEENTER:
        CListContainerElementUI::DoEvent(event);
        menu->SelectMenuItem(this);
        menu->ExpandItem(this);
        return;
    case UIEVENT_MOUSELEAVE:
        CListContainerElementUI::DoEvent(event);
        // While its sub-menu is open the row stays current and highlighted, so the pointer can
        // move into the sub-menu.
        if (!m_subMenuShown)
            menu->ReleaseItem(this);
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_RBUTTONDOWN:
        menu->SelectItem(GetIndex(), false, false);
        return;
    case UIEVENT_BUTTONUP:
        if (m_pManager)
            m_pManager->SendNotify(this, L"itemclick");
        // An item with a sub-menu only sends the notification, so clicking it does not end the
        // pop-up.
        if (!m_subMenu && menu->GetPopup())
            menu->GetPopup()->Choose(m_command);
        return;
    case UIEVENT_DBLCLICK:
        Activate();
        return;
    case UIEVENT_KEYDOWN:
        if (event.wParam == VK_RETURN) {
            Activate();
            return;
        }
        break;
    default:
        break;
    }
    CListContainerElementUI::DoEvent(event);
}

}  // namespace duikit
