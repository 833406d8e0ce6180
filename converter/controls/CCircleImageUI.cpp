/*
 * Turns the background picture by adding a step to the angle on each tick of its timer and
 * repainting at the new angle.
 */
#include "CCircleImageUI.h"

#include "AttributeParsing.h"
#include "CRenderEngine.h"

const wchar_t* CCircleImageUI::GetClass() const
{
    return L"CircleImage";
}

void* CCircleImageUI::GetInterface(std::wstring_view name)
{
    return name == L"CircleImage" ? this : CButtonUI::GetInterface(name);
}

void CCircleImageUI::DoInit()
{
    CButtonUI::DoInit();
    if (m_rotating)
        SetTimer(kRotateTimerId, kRotatePeriodMs);
}

void CCircleImageUI::DoEvent(duikit::TEventUI& event)
{
    CButtonUI::DoEvent(event);
    if (event.Type != duikit::UIEVENT_TIMER || event.wParam != kRotateTimerId)
        return;
    // A full turn itself stays 360; only sums beyond it wrap.
    m_angle += m_step;
    // With a step of 10, 350 becomes 360 and is kept; the next sum, 370, becomes 10.
    if (m_angle > 360)
        m_angle %= 360;
    Invalidate();
}

void CCircleImageUI::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"speed") {
        m_step = static_cast<int>(duikit::ParseInt(value));
        m_rotating = true;
        // Covers an attribute set after DoInit has already run.
        SetTimer(kRotateTimerId, kRotatePeriodMs);
    } else
        CButtonUI::SetAttribute(name, value);
}

void CCircleImageUI::PaintBkImage(duikit::HDC hDC)
{
    // With no picture to rotate, the base class paints the background.
    if (m_bkImage.empty())
        return CButtonUI::PaintBkImage(hDC);
    duikit::CRenderEngine::DrawRotatedImage(hDC, m_rcItem, m_bkImage, m_angle);
}
