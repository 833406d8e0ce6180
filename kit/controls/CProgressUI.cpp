/*
 * Paints a bar whose filled part shows where a value lies between a minimum and a maximum. The
 * setters keep the value within the range, FilledRect turns it into a rectangle, and
 * PaintStatusImage fills that with the colour and then the optional image.
 */
#include "CProgressUI.h"

#include "AttributeParsing.h"
#include "CRenderClip.h"
#include "CRenderEngine.h"
#include "KitGeometry.h"

#include <algorithm>

namespace duikit {

const wchar_t* CProgressUI::GetClass() const
{
    return L"Progress";
}

void* CProgressUI::GetInterface(std::wstring_view name)
{
    return name == L"Progress" ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value)
{
    m_min = value;
    SetValue(m_value);
}

void CProgressUI::SetMaxValue(int value)
{
    m_max = value;
    SetValue(m_value);
}

void CProgressUI::SetValue(int value)
{
    // The bounds are ordered first because std::clamp needs low before high, and the minimum may
    // exceed the maximum while the two are being set one after the other.
    value = std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
    if (value == m_value)
        return;
    m_value = value;
    Invalidate();
}

void CProgressUI::SetForeImage(std::wstring_view image)
{
    m_foreImage = image;
    Invalidate();
}

void CProgressUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"min")
        SetMinValue(static_cast<int>(ParseInt(value)));
    else if (name == L"max")
        SetMaxValue(static_cast<int>(ParseInt(value)));
    else if (name == L"value")
        SetValue(static_cast<int>(ParseInt(value)));
    else if (name == L"hor")
        m_horizontal = ParseBool(value);
    else if (name == L"foreimage")
        SetForeImage(value);
    else if (name == L"forecolor")
        m_foreColor = ParseColor(value);
    else
        CLabelUI::SetAttribute(name, value);
}

RECT CProgressUI::FilledRect() const
{
    RECT rc = m_rcItem;
    const long span = m_max - m_min;
    // An empty or reversed range gives an empty rectangle and also avoids a division by zero.
    if (span <= 0)
        return RECT{rc.left, rc.top, rc.left, rc.top};
    // Multiplies before dividing, as integer division would otherwise drop the fraction: 200
    // pixels, range 50 to 150 and value 75 give 200 * 25 / 100 = 50 pixels. A vertical bar grows
    // upwards from the bottom.
    if (m_horizontal)
        rc.right = rc.left + RectWidth(m_rcItem) * (m_value - m_min) / span;
    else
        rc.top = rc.bottom - RectHeight(m_rcItem) * (m_value - m_min) / span;
    return rc;
}

void CProgressUI::PaintStatusImage(HDC hDC)
{
    const RECT filled = FilledRect();
    if (IsRectEmpty(filled))
        return;
    CRenderEngine::DrawColor(hDC, filled, m_foreColor);
    if (m_foreImage.empty())
        return;
    // Limits the image to the filled part, so a growing value uncovers more of it.
    const CRenderClip clip(hDC, filled);
    DrawImage(hDC, m_foreImage);
}

}  // namespace duikit
