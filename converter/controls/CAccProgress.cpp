#include "CAccProgress.h"

#include "FramePattern.h"

#include <algorithm>

const wchar_t* CAccProgress::GetClass() const
{
    return L"AccProgress";
}

void* CAccProgress::GetInterface(std::wstring_view name)
{
    return name == L"AccProgress" ? this : CTextUI::GetInterface(name);
}

void CAccProgress::SetValue(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_value)
        return;
    m_value = value;
    Invalidate();
}

int CAccProgress::GetShownFrame() const
{
    // The strip may hold more entries than its count (the attribute appends),
    // or fewer (a count of 0): only frames that exist are shown.
    const int last = std::min(m_frameCount, static_cast<int>(m_frames.size())) - 1;
    if (last < 0)
        return -1;
    return std::min(m_value / 10, last);
}

void CAccProgress::SetAttribute(std::wstring_view name, std::wstring_view value)
{
    if (name == L"accpro") {
        m_frameCount = FramePattern::AppendFrames(value, m_frames);
        Invalidate();
    } else
        CTextUI::SetAttribute(name, value);
}

void CAccProgress::PaintBkImage(duikit::HDC hDC)
{
    const int frame = GetShownFrame();
    if (frame >= 0)
        DrawImage(hDC, m_frames[static_cast<size_t>(frame)]);
}
