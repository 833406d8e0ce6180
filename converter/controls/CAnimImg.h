#pragma once

#include "controls/CTextUI.h"

#include <string>
#include <vector>

// A frame animation (the main window's loading spinner): the frames of its
// "anim" attribute shown in turn, each for "speed" timer ticks. It runs from
// Start until the owner kills timer kAnimTimerId or the control goes away.
class CAnimImg : public duikit::CTextUI {
public:
    static constexpr duikit::UINT kAnimTimerId = 13;

    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    // Back to the first frame, ticking at the timer's finest period.
    void Start();
    int GetFrameIndex() const { return m_frameIndex; }
    const std::vector<std::wstring>& GetFrames() const { return m_frames; }

    void DoEvent(duikit::TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintBkImage(duikit::HDC hDC) override;

private:
    void Tick();

    duikit::UINT m_ticksPerFrame = 100;
    duikit::UINT m_tickCount = 0;
    std::vector<std::wstring> m_frames;
    int m_frameIndex = 0;
    int m_frameCount = 1;
};
