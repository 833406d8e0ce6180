#pragma once

#include "CWinBaseEx.h"

#include <string>
#include <vector>

// A short notice of the converter: a small dark box with white text, centred
// over its owner, that stays for a second, then fades out and closes by
// itself. Several may be open at once; each fades on its own. UI thread only.
class CTipsDlg : public CWinBaseEx {
public:
    static constexpr duikit::UINT_PTR kDisplayTimer = 1000;
    static constexpr duikit::UINT_PTR kFadeTimer = 1001;

    const wchar_t* GetWindowClassName() const override { return L"TipsDlg"; }
    std::wstring GetSkinFile() override { return L"TipsDlg.xml"; }
    // No shadow: the toast is a flat box.
    void InitWindow() override;

    // Shows text and sizes the box to it (text width + 40 by 32).
    void SetTipText(const std::wstring& text);
    // Starts the display time; the fade follows by itself.
    void StartCountdown();

protected:
    duikit::LRESULT HandleCustomMessage(duikit::UINT uMsg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                        bool& bHandled) override;
    void OnFinalMessage(duikit::HWND hWnd) override;

private:
    void FadeTick();

    bool m_ready = false;
    int m_displayMs = 3000;
    int m_fadeStep = 0;
    int m_startOpacity = 255;
};

// Opens a toast over owner; a toast that cannot be created is not shown.
void ShowTip(duikit::HWND owner, const std::wstring& text);
// Closes every open toast at once (the converter is exiting).
void CloseAllTips();
// The open toasts, oldest first.
const std::vector<CTipsDlg*>& GetOpenTips();
