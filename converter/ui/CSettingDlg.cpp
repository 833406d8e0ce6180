/*
 * Runs a modal dialog on a copy of an item and writes two percentages back when it closes with OK.
 * InitWindow finds the controls, fills them from the copy and sets m_ready last; until then Notify
 * just passes messages to the base class. Moving the resize slider rewrites the size fields, while
 * leaving a size field moves the slider and rewrites the other field. The sliders hold the final
 * values, which OnClick reads before it closes the dialog.
 */
#include "CSettingDlg.h"

#include "AttributeParsing.h"
#include "ConversionEngine.h"
#include "KitConstants.h"
#include "StringUtils.h"
#include "WindowApi.h"
#include "controls/CEditUI.h"
#include "controls/CSliderUI.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace {

constexpr duikit::DWORD kDialogStyle = 0x96C80000;    // popup, visible, clipping, caption, system menu
constexpr duikit::DWORD kDialogExStyle = 0x00040000;  // app window
constexpr int kMinResizePercent = 10;
constexpr int kMinQuality = 5;

std::wstring Number(std::int64_t value)
{
    return std::to_wstring(value);
}
std::wstring Percent(int value)
{
    return std::to_wstring(value) + L"%";
}

// The leading digits of text as a number (0 when there are none); a number
// too long for an int reads as the largest int, which the clamps then bring
// down to the image's size.
int LeadingNumber(const std::wstring& text)
{
    std::int64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        // The cap is applied after every digit, so the next 64-bit multiplication by ten cannot
        // overflow: "99999999999" ends as 2147483647, and "120px" stops at the p with 120.
        value = std::min<std::int64_t>(value * 10 + (c - L'0'), INT_MAX);
    }
    return static_cast<int>(value);
}

// The slider's value, moving the slider up to minimum first when it lies below.
int RaiseToMinimum(duikit::CSliderUI* slider, int minimum)
{
    // With a minimum of 10, a slider at 4 is moved to 10 first, so callers show and store the
    // raised value.
    if (slider->GetValue() < minimum)
        slider->SetValue(minimum);
    return slider->GetValue();
}

// side × percent / 100, truncated; wide enough that no image size overflows.
std::int64_t Scaled(int side, int percent)
{
    // The cast comes before the multiplication, which would otherwise be done in int. For example,
    // 1999 at 50 % is 99950 / 100, giving 999.
    return static_cast<std::int64_t>(side) * percent / 100;
}

}  // namespace

bool CSettingDlg::EditSettings(duikit::HWND owner, ConversionItem& item)
{
    CSettingDlg dialog(item);
    if (!dialog.Create(owner, L"设置", kDialogStyle, kDialogExStyle))
        return false;
    dialog.CenterWindow();
    if (dialog.ShowModal() != kClosedWithOk)
        return false;
    // Just these two fields travel back; everything else in the caller's item stays untouched.
    item.resizePercent = dialog.m_item.resizePercent;
    item.quality = dialog.m_item.quality;
    return true;
}

void CSettingDlg::InitWindow()
{
    const duikit::HWND hwnd = GetHWND();
    duikit::SetWindowLong(hwnd, duikit::GWL_STYLE,
                          duikit::GetWindowLong(hwnd, duikit::GWL_STYLE) &
                              ~(duikit::WS_THICKFRAME | duikit::WS_MAXIMIZEBOX));
    CWinBaseEx::InitWindow();

    m_pCloseBtn = m_pm.FindControl(L"closeBtn");
    m_pOkBtn = m_pm.FindControl(L"btnOk");
    m_pWidthEdit = static_cast<duikit::CEditUI*>(m_pm.FindControl(L"width_edit"));
    m_pHeightEdit = static_cast<duikit::CEditUI*>(m_pm.FindControl(L"height_edit"));
    m_pResizeSlider = static_cast<duikit::CSliderUI*>(m_pm.FindControl(L"slider_resize"));
    m_pQualitySlider = static_cast<duikit::CSliderUI*>(m_pm.FindControl(L"slider_quality"));
    m_pResizeRate = m_pm.FindControl(L"resize_rate");
    m_pQualityRate = m_pm.FindControl(L"quality_rate");
    // A skin lacking one of these controls leaves m_ready false, so Notify never reaches the
    // handlers that dereference them. The two buttons are not tested, because OnClick merely
    // compares their pointers.
    if (!m_pWidthEdit || !m_pHeightEdit || !m_pResizeSlider || !m_pQualitySlider || !m_pResizeRate || !m_pQualityRate)
        return;
    m_pWidthEdit->SetNumberOnly(true);
    m_pHeightEdit->SetNumberOnly(true);

    // An unreadable image still opens the dialog: its size stays 0 x 0.
    std::string ignoredReason;
    if (!GetImageSize(WideToAnsi(m_item.inputPath), m_sourceWidth, m_sourceHeight, ignoredReason))
        m_sourceWidth = m_sourceHeight = 0;

    ShowSizeAt(m_item.resizePercent);
    m_pResizeSlider->SetValue(m_item.resizePercent);
    m_pQualitySlider->SetValue(m_item.quality);
    m_pResizeRate->SetText(Percent(m_item.resizePercent));
    m_pQualityRate->SetText(Percent(m_item.quality));
    // Set after the last SetValue and SetText, so a notification raised while the controls are
    // being filled does not run the handlers on half-filled controls.
    m_ready = true;
}

void CSettingDlg::ShowSizeAt(int percent)
{
    m_pWidthEdit->SetText(Number(Scaled(m_sourceWidth, percent)));
    m_pHeightEdit->SetText(Number(Scaled(m_sourceHeight, percent)));
}

void CSettingDlg::Notify(duikit::TNotifyUI& msg)
{
    // Text fields are acted on when they lose the focus, not at each keystroke, so a half-typed
    // number is not clamped under the user's hands.
    if (m_ready && msg.pSender) {
        const std::wstring& name = msg.pSender->GetName();
        if (msg.sType == L"valuechanged" && duikit::EqualsNoCase(name, L"slider_resize"))
            OnResizeSliderChanged();
        else if (msg.sType == L"valuechanged" && duikit::EqualsNoCase(name, L"slider_quality"))
            OnQualitySliderChanged();
        else if (msg.sType == L"killfocus" && duikit::EqualsNoCase(name, L"width_edit"))
            OnSizeTyped(true);
        else if (msg.sType == L"killfocus" && duikit::EqualsNoCase(name, L"height_edit"))
            OnSizeTyped(false);
    }
    CWinBaseEx::Notify(msg);
}

void CSettingDlg::OnResizeSliderChanged()
{
    // Raising the slider first keeps the label, the stored percentage and the size fields in
    // agreement: a drag to 3 on a 2000 pixel wide image shows 10% and a width of 200.
    const int value = RaiseToMinimum(m_pResizeSlider, kMinResizePercent);
    m_pResizeRate->SetText(Percent(value));
    m_item.resizePercent = value;
    ShowSizeAt(value);
}

void CSettingDlg::OnQualitySliderChanged()
{
    // The quality is not stored in m_item here; OnClick takes it from the slider.
    m_pQualityRate->SetText(Percent(RaiseToMinimum(m_pQualitySlider, kMinQuality)));
}

void CSettingDlg::OnSizeTyped(bool typedIsWidth)
{
    const int typedSide = typedIsWidth ? m_sourceWidth : m_sourceHeight;
    const int otherSide = typedIsWidth ? m_sourceHeight : m_sourceWidth;
    duikit::CEditUI* typedEdit = typedIsWidth ? m_pWidthEdit : m_pHeightEdit;
    duikit::CEditUI* otherEdit = typedIsWidth ? m_pHeightEdit : m_pWidthEdit;
    // With the size unknown no percentage follows from a typed size: the
    // slider keeps its value and the fields show what it gives.
    if (typedSide <= 0)
        return ShowSizeAt(m_pResizeSlider->GetValue());

    // An empty field reads as 0 and is lifted to the lower bound, while an oversized number is
    // brought down to the full side, so the image is never enlarged.
    int typed = LeadingNumber(typedEdit->GetText());
    const int lower = static_cast<int>(typedSide * 0.1);
    if (typed < lower)
        typed = lower;
    if (typed > typedSide)
        typed = typedSide;
    // On an 800 x 400 image a typed width of 100 passes the lower bound of 80 and gives 12.5 %.
    // The slider takes the whole part, 12, but the height is computed from 12.5 and shows 50.
    const float percent = static_cast<float>(typed) * 100.0f / static_cast<float>(typedSide);
    const int sliderValue = static_cast<int>(percent);
    m_pResizeSlider->SetValue(sliderValue);
    m_pResizeRate->SetText(Percent(sliderValue));
    typedEdit->SetText(Number(typed));
    otherEdit->SetText(Number(static_cast<std::int64_t>(static_cast<float>(otherSide) * percent / 100.0f)));
}

void CSettingDlg::OnClick(duikit::TNotifyUI& msg)
{
    // This result differs from kClosedWithOk, so EditSettings returns false and drops the copy.
    if (msg.pSender == m_pCloseBtn)
        return Close(kClosedWithClose);
    // Clicks are not gated by m_ready, so the sliders are tested again before they are read.
    if (msg.pSender != m_pOkBtn || !m_pResizeSlider || !m_pQualitySlider)
        return;
    m_item.resizePercent = m_pResizeSlider->GetValue();
    m_item.quality = m_pQualitySlider->GetValue();
    Close(kClosedWithOk);
}
