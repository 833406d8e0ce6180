/*
 * Draws one text in a control's rectangle and keeps the style, font and colours it is drawn with.
 * Attributes are parsed and passed to the setters, which store the value and invalidate the
 * control. On painting, PaintText asks the virtual CurrentTextColor for a colour and hands it to
 * DrawLabelText, so a subclass can change the colour without repeating the drawing.
 */
#include "CLabelUI.h"

#include "AttributeParsing.h"
#include "CPaintManagerUI.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

namespace duikit {

namespace {
// Masks for clearing one alignment axis before setting it. DT_LEFT and DT_TOP are 0, so left and
// top are simply the absence of the other flags.
constexpr UINT kHorizontal = DT_LEFT | DT_CENTER | DT_RIGHT;
constexpr UINT kVertical = DT_TOP | DT_VCENTER | DT_BOTTOM;
}  // namespace

const wchar_t* CLabelUI::GetClass() const
{
    return L"Label";
}

void* CLabelUI::GetInterface(std::wstring_view name)
{
    return name == L"Label" ? this : CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style)
{
    m_textStyle = style;
    Invalidate();
}

void CLabelUI::SetFont(int id)
{
    m_font = id;
    Invalidate();
}

void CLabelUI::SetTextColor(DWORD argb)
{
    m_textColor = argb;
    Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD argb)
{
    m_disabledTextColor = argb;
    Invalidate();
}

void CLabelUI::SetTextPadding(RECT rc)
{
    m_rcTextPadding = rc;
    Invalidate();
}

void CLabelUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"align") {
        const UINT h = value == L"center" ? DT_CENTER : value == L"right" ? DT_RIGHT : DT_LEFT;
        // The old flag has to go first: OR-ing DT_RIGHT onto DT_CENTER would leave both set.
        // Unknown values fall back to left, and the vertical flags stay as they are.
        SetTextStyle((m_textStyle & ~kHorizontal) | h);
    } else if (name == L"valign") {
        const UINT v = value == L"top" ? DT_TOP : value == L"bottom" ? DT_BOTTOM : DT_VCENTER;
        SetTextStyle((m_textStyle & ~kVertical) | v);
    } else if (name == L"endellipsis")
        SetTextStyle(ParseBool(value) ? m_textStyle | DT_END_ELLIPSIS : m_textStyle & ~DT_END_ELLIPSIS);
    else if (name == L"pathellipsis")
        SetTextStyle(ParseBool(value) ? m_textStyle | DT_PATH_ELLIPSIS : m_textStyle & ~DT_PATH_ELLIPSIS);
    else if (name == L"multiline") {
        // Word breaking and single line replace each other, so exactly one of the two is set
        // afterwards.
        const UINT lines = ParseBool(value) ? DT_WORDBREAK : DT_SINGLELINE;
        SetTextStyle((m_textStyle & ~(DT_WORDBREAK | DT_SINGLELINE)) | lines);
    } else if (name == L"font")
        SetFont(static_cast<int>(ParseInt(value)));
    else if (name == L"textcolor")
        SetTextColor(ParseColor(value));
    else if (name == L"disabledtextcolor")
        SetDisabledTextColor(ParseColor(value));
    else if (name == L"textpadding")
        SetTextPadding(ParseRect(value));
    else
        CControlUI::SetAttribute(name, value);
}

DWORD CLabelUI::CurrentTextColor() const
{
    // A colour of 0 means not set. The order is the label's own colour, then the manager's
    // default, then a fixed colour while the control has no manager.
    if (!IsEnabled()) {
        if (m_disabledTextColor)
            return m_disabledTextColor;
        return m_pManager ? m_pManager->GetDefaultDisabledColor() : 0xFFA7A6AA;
    }
    if (m_textColor)
        return m_textColor;
    return m_pManager ? m_pManager->GetDefaultFontColor() : 0xFF000000;
}

void CLabelUI::DrawLabelText(HDC hDC, DWORD color)
{
    if (m_text.empty())
        return;
    RECT rc = DeflateRect(m_rcItem, m_rcTextPadding);
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_text, color, m_font, m_textStyle);
}

void CLabelUI::PaintText(HDC hDC)
{
    DrawLabelText(hDC, CurrentTextColor());
}

}  // namespace duikit
