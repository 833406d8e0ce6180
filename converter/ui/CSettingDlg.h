#pragma once

#include "CWinBaseEx.h"
#include "ConversionItem.h"

namespace duikit {
class CEditUI;
class CSliderUI;
class CLabelUI;
}  // namespace duikit

// The compression settings of one row: the resize percentage (with the pixel
// size it gives) and the quality, edited on a copy of the row's item. The size
// can be set with the slider or by typing a width or a height, which moves
// the slider to the matching percentage.
class CSettingDlg : public CWinBaseEx {
public:
    // Results of the modal run.
    static constexpr duikit::UINT kClosedWithOk = 2;
    static constexpr duikit::UINT kClosedWithClose = 0;

    // Runs the dialog modally over owner on a copy of item. On OK the chosen
    // resize percentage and quality are copied into item and true returned;
    // otherwise item is left as it was.
    static bool EditSettings(duikit::HWND owner, ConversionItem& item);

    explicit CSettingDlg(const ConversionItem& item) : m_item(item) {}

    const wchar_t* GetWindowClassName() const override { return L"SettingDlg"; }
    std::wstring GetSkinFile() override { return L"SettingDlg.xml"; }
    void InitWindow() override;
    void Notify(duikit::TNotifyUI& msg) override;
    void OnClick(duikit::TNotifyUI& msg) override;

    // The dialog's copy of the item, with the settings chosen so far.
    const ConversionItem& GetItem() const { return m_item; }
    // The source image's size; 0 x 0 when it could not be read.
    int GetSourceWidth() const { return m_sourceWidth; }
    int GetSourceHeight() const { return m_sourceHeight; }

private:
    void OnResizeSliderChanged();
    void OnQualitySliderChanged();
    // A typed width (typedIsWidth) or height: clamped to 10 % .. 100 % of the
    // source, the slider moved to match and the other side recomputed.
    void OnSizeTyped(bool typedIsWidth);
    void ShowSizeAt(int percent);

    ConversionItem m_item;
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    bool m_ready = false;
    duikit::CControlUI* m_pCloseBtn = nullptr;
    duikit::CControlUI* m_pOkBtn = nullptr;
    duikit::CEditUI* m_pWidthEdit = nullptr;
    duikit::CEditUI* m_pHeightEdit = nullptr;
    duikit::CSliderUI* m_pResizeSlider = nullptr;
    duikit::CSliderUI* m_pQualitySlider = nullptr;
    duikit::CControlUI* m_pResizeRate = nullptr;
    duikit::CControlUI* m_pQualityRate = nullptr;
};
