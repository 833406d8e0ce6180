#pragma once

#include "controls/CButtonUI.h"

// A picture that turns about the control's centre ("speed" degrees every
// 100 ms, from the moment the attribute is read). The picture is the
// control's "bkimage" taken as a skin image name, drawn at its own size and
// kept inside the control's box; a "borderround" equal to the control's size
// makes that box a circle.
class CCircleImageUI : public duikit::CButtonUI {
public:
    static constexpr duikit::UINT kRotateTimerId = 12;
    static constexpr duikit::UINT kRotatePeriodMs = 100;

    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;

    int GetAngle() const { return m_angle; }

    void DoInit() override;
    void DoEvent(duikit::TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintBkImage(duikit::HDC hDC) override;

private:
    int m_angle = 0;
    int m_step = 10;
    // Layouts set attributes before the control joins a window, where
    // timers live; DoInit starts what the attribute asked for.
    bool m_rotating = false;
};
