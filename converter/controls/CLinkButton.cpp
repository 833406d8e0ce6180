/*
 * Draws a button's text in a second font while the button is hot or pushed; PaintText asks
 * CurrentFont for the font at each paint.
 */
#include "CLinkButton.h"

#include "AttributeParsing.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

const wchar_t* CLinkButton::GetClass() const
{
    return L"LinkButton";
}

void* CLinkButton::GetInterface(std::wstring_view name)
{
    return name == L"LinkButton" ? this : CButtonUI::GetInterface(name);
}

int CLinkButton::CurrentFont() const
{
    const bool hotOrPushed = (m_buttonState & (duikit::UISTATE_HOT | duikit::UISTATE_PUSHED)) != 0;
    // A negative hover font means none was set, while 0 is a usable font number; without one the
    // normal font serves every state.
    return hotOrPushed && m_hoverFont >= 0 ? m_hoverFont : m_font;
}

void CLinkButton::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    // The match is case-sensitive: "hfont" would go to the base class.
    if (name == L"hFont") {
        m_hoverFont = static_cast<int>(duikit::ParseInt(value));
        Invalidate();
    } else
        CButtonUI::SetAttribute(name, value);
}

void CLinkButton::PaintText(duikit::HDC hDC)
{
    if (m_text.empty())
        return;
    duikit::RECT box = duikit::DeflateRect(m_rcItem, m_rcTextPadding);
    duikit::CRenderEngine::DrawText(hDC, m_pManager, box, m_text, CurrentTextColor(), CurrentFont(), m_textStyle);
}
