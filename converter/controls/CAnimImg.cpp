/*
 * Shows the frames of a strip in turn: Start resets the counters and sets the timer, DoEvent
 * passes its ticks to Tick, and PaintBkImage draws the current frame.
 */
#include "CAnimImg.h"

#include "AttributeParsing.h"
#include "FramePattern.h"

namespace {
constexpr duikit::UINT kFinestPeriodMs = 1;  // the kit raises it to its timer resolution
}

const wchar_t* CAnimImg::GetClass() const
{
    return L"AnimImg";
}

void* CAnimImg::GetInterface(std::wstring_view name)
{
    return name == L"AnimImg" ? this : CTextUI::GetInterface(name);
}

void CAnimImg::Start()
{
    m_tickCount = 0;
    m_frameIndex = 0;
    Invalidate();
    SetTimer(kAnimTimerId, kFinestPeriodMs);
}

void CAnimImg::DoEvent(duikit::TEventUI& event)
{
    CTextUI::DoEvent(event);
    if (event.Type == duikit::UIEVENT_TIMER && event.wParam == kAnimTimerId)
        Tick();
}

void CAnimImg::Tick()
{
    // With the default of 100, ticks 1 to 99 are just counted and the 100th changes the frame; a
    // speed of 0 or 1 changes it on every tick.
    if (++m_tickCount < m_ticksPerFrame)
        return;
    m_tickCount = 0;
    if (++m_frameIndex >= m_frameCount)
        m_frameIndex = 0;
    Invalidate();
}

void CAnimImg::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"speed")
        m_ticksPerFrame = static_cast<duikit::UINT>(duikit::ParseInt(value));
    else if (name == L"anim") {
        m_frameCount = FramePattern::AppendFrames(value, m_frames);
        Invalidate();
    } else
        CTextUI::SetAttribute(name, value);
}

void CAnimImg::PaintBkImage(duikit::HDC hDC)
{
    // The index wraps by the frame count, not by the list's size, so it is checked against the
    // list here; an empty list draws nothing.
    if (m_frameIndex >= 0 && static_cast<size_t>(m_frameIndex) < m_frames.size())
        DrawImage(hDC, m_frames[m_frameIndex]);
}
