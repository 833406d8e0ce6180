/*
 * A text field that paints its own text while idle and lays a Qt edit widget over itself while it
 * has the focus. Gaining focus opens the overlay; losing it or being hidden closes the overlay and
 * takes the text back into m_text. A non-null m_overlay means that editing is under way. Settings
 * are kept in members as well, so each new overlay starts with them.
 */
#include "CEditUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderEngine.h"
#include "CWindowWnd.h"
#include "KitGeometry.h"
#include "detail/CEditOverlay.h"
#include "detail/CFontTable.h"
#include "detail/CHostWidget.h"
#include "detail/CWindowTable.h"
#include "detail/QtConvert.h"

namespace duikit {

namespace {

// Finds the Qt widget behind the manager's window, or null if there is no manager or the table
// does not know the window.
detail::CHostWidget* HostOf(CPaintManagerUI* manager)
{
    if (!manager)
        return nullptr;
    CWindowWnd* window = detail::CWindowTable::Instance().Window(manager->GetPaintWindow());
    return window ? window->GetHostWidget() : nullptr;
}

}  // namespace

CEditUI::CEditUI()
{
    m_textStyle = DT_SINGLELINE | DT_VCENTER;
}

CEditUI::~CEditUI()
{
    // The overlay's destroyed handler captures this, so it must be cut off before the field is
    // gone.
    CloseOverlay();
}

const wchar_t* CEditUI::GetClass() const
{
    return L"Edit";
}

void* CEditUI::GetInterface(std::wstring_view name)
{
    return name == L"Edit" ? this : CLabelUI::GetInterface(name);
}

UINT CEditUI::GetControlFlags() const
{
    return IsEnabled() ? UIFLAG_TABSTOP | UIFLAG_SETCURSOR : 0;
}

CDuiString CEditUI::GetText() const
{
    // While editing, the overlay holds the current text.
    return m_overlay ? detail::ToWide(m_overlay->text()) : m_text;
}

void CEditUI::SetText(std::wstring_view text)
{
    CLabelUI::SetText(text);
    if (m_overlay)
        m_overlay->setText(detail::ToQString(text));
}

void CEditUI::SetNumberOnly(bool numberOnly)
{
    m_numberOnly = numberOnly;
    if (m_overlay)
        m_overlay->SetNumberOnly(numberOnly);
}

void CEditUI::SetMaxChar(int maxChar)
{
    // Zero or a negative number gives the limit of 255.
    m_maxChar = maxChar > 0 ? maxChar : 255;
    if (m_overlay)
        m_overlay->setMaxLength(m_maxChar);
}

void CEditUI::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_overlay)
        m_overlay->setReadOnly(readOnly);
}

void CEditUI::SetPasswordMode(bool password)
{
    m_password = password;
    Invalidate();
}

void CEditUI::OpenOverlay()
{
    detail::CHostWidget* host = HostOf(m_pManager);
    // At most one overlay exists at a time. HostOf returns null for a null manager, so m_pManager
    // can be used without a check below.
    if (m_overlay || !host || !IsEnabled())
        return;
    m_overlay = new detail::CEditOverlay(host, detail::ToQString(m_text), [this](const QString& now) {
        // Stored before the notification, so m_text is current when listeners run.
        m_text = detail::ToWide(now);
        if (m_pManager)
            m_pManager->SendNotify(this, L"textchanged");
    });
    m_overlay->setFont(m_pManager->GetFontTable().Get(m_font));
    m_overlay->SetNumberOnly(m_numberOnly);
    m_overlay->setMaxLength(m_maxChar);
    m_overlay->setReadOnly(m_readOnly);
    m_overlay->setEchoMode(m_password ? QLineEdit::Password : QLineEdit::Normal);
    // The overlay dies with its window; the field must not keep a dangling pointer.
    QObject::connect(m_overlay, &QObject::destroyed, [this] { m_overlay = nullptr; });
    PlaceOverlay();
    m_overlay->show();
    m_overlay->setFocus(Qt::MouseFocusReason);
    m_overlay->selectAll();
}

void CEditUI::CloseOverlay()
{
    if (!m_overlay)
        return;
    // The text has to be read while the overlay still exists.
    m_text = detail::ToWide(m_overlay->text());
    detail::CEditOverlay* overlay = m_overlay;
    // Cleared before close(), so that a focus event raised by closing finds no overlay and does
    // not run this method's work a second time.
    m_overlay = nullptr;
    // The widget dies later than this call. Still connected, its destroyed signal could set
    // m_overlay to null after a new overlay has been opened.
    QObject::disconnect(overlay, &QObject::destroyed, nullptr, nullptr);
    overlay->close();  // deletes itself once its own events are over
    Invalidate();
}

void CEditUI::PlaceOverlay()
{
    if (!m_overlay)
        return;
    // Text padding and border both come off: a padding of 4 and a border of 1 put the overlay 5
    // pixels inside the field.
    const RECT box = DeflateRect(DeflateRect(m_rcItem, m_rcTextPadding),
                                 RECT{m_borderSize, m_borderSize, m_borderSize, m_borderSize});
    m_overlay->setGeometry(detail::ToQRect(box));
}

void CEditUI::SetPos(RECT rc, bool needInvalidate)
{
    CLabelUI::SetPos(rc, needInvalidate);
    PlaceOverlay();
}

void CEditUI::SetVisible(bool visible)
{
    // The overlay is a separate widget that does not follow m_visible, so it must be closed here,
    // which also saves the typed text.
    if (!visible)
        CloseOverlay();
    CLabelUI::SetVisible(visible);
}

void CEditUI::SetInternVisible(bool visible)
{
    if (!visible)
        CloseOverlay();
    CLabelUI::SetInternVisible(visible);
}

void CEditUI::DoEvent(TEventUI& event)
{
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
        CLabelUI::DoEvent(event);
        OpenOverlay();
        return;
    case UIEVENT_KILLFOCUS:
        CLabelUI::DoEvent(event);
        // Closed before the notification, so that a listener finds the final text in the field.
        CloseOverlay();
        if (m_pManager)
            m_pManager->SendNotify(this, L"killfocus");
        return;
    case UIEVENT_SETCURSOR:
        if (m_pManager && IsEnabled())
            m_pManager->SetCursor(IDC_IBEAM);
        return;
    // Key presses end here, Enter as a "return" notification, and are not offered to the parent.
    case UIEVENT_KEYDOWN:
        if (event.chKey == VK_RETURN && m_pManager)
            m_pManager->SendNotify(this, L"return");
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

void CEditUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"numberonly")
        SetNumberOnly(ParseBool(value));
    else if (name == L"maxchar")
        SetMaxChar(static_cast<int>(ParseInt(value)));
    else if (name == L"readonly")
        SetReadOnly(ParseBool(value));
    else if (name == L"password")
        SetPasswordMode(ParseBool(value));
    else
        CLabelUI::SetAttribute(name, value);
}

void CEditUI::PaintText(HDC hDC)
{
    // An open overlay shows the text itself.
    if (m_overlay || m_text.empty())
        return;
    // One star for each character of m_text, which itself stays unchanged.
    const CDuiString shown = m_password ? CDuiString(m_text.size(), L'*') : m_text;
    RECT rc = DeflateRect(m_rcItem, m_rcTextPadding);
    CRenderEngine::DrawText(hDC, m_pManager, rc, shown, CurrentTextColor(), m_font, m_textStyle);
}

}  // namespace duikit
