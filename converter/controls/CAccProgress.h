#pragma once

#include "controls/CTextUI.h"

#include <string>
#include <vector>

// A progress picture: one frame of its "accpro" strip per tenth of the value
// (0 to 100), the last frame standing for everything beyond the strip.
class CAccProgress : public duikit::CTextUI {
public:
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    int GetValue() const { return m_value; }
    // Kept within 0 and 100; repaints when the value changes.
    void SetValue(int value);
    // The frame the current value shows, or -1 when there is none.
    int GetShownFrame() const;
    const std::vector<std::wstring>& GetFrames() const { return m_frames; }

    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintBkImage(duikit::HDC hDC) override;

private:
    std::vector<std::wstring> m_frames;
    int m_value = 0;
    int m_frameCount = 1;
};
