#pragma once

#include "CWinBaseEx.h"

#include <functional>
#include <string>

namespace duikit {
class CControlUI;
class CLabelUI;
class CTabLayoutUI;
}  // namespace duikit

// The two programs that show message boxes differ in title, indent and size.
enum class MsgBoxVariant { Converter, Installer };

// Button rows (SetMessage mode) and the codes their buttons return.
constexpr int kMsgBoxYesNo = 0;      // "否" 4, "是" 2
constexpr int kMsgBoxSingleYes = 1;  // "是" 2
constexpr int kMsgBoxCancelOk = 2;   // "取消" 16, "确定" 8
constexpr int kMsgBoxSingleOk = 3;   // "确定" 8
constexpr int kMsgBoxClosed = 1;     // the title bar's close button, in every row

// The skinned modal message box: it sizes itself to its message so that long
// texts get a pleasant shape, and returns the code of the button that closed it.
class CMsgBoxDlg : public CWinBaseEx {
public:
    explicit CMsgBoxDlg(MsgBoxVariant variant) : m_variant(variant) {}

    const wchar_t* GetWindowClassName() const override { return L"MsgBoxDlg"; }
    std::wstring GetSkinFile() override { return L"MsgBoxDlg.xml"; }
    void InitWindow() override;
    void OnClick(duikit::TNotifyUI& msg) override;

    // Fills the labels, sizes the window and selects the button row.
    void SetMessage(const std::wstring& title, const std::wstring& message, int mode);

    // How the label's font lays out text wrapped at a width (its extent).
    using Measure = std::function<duikit::SIZE(const std::wstring& text, long width)>;
    struct Layout {
        duikit::SIZE size;
        bool singleLine = true;  // a short message, centred on one line
        std::wstring shown;      // the label's text (indented when long, in the converter)
    };
    static Layout ComputeLayout(MsgBoxVariant variant, const std::wstring& message, const Measure& measure);

private:
    duikit::SIZE MeasureText(const std::wstring& text, long width);

    MsgBoxVariant m_variant;
    duikit::CControlUI* m_pCloseBtn = nullptr;
    duikit::CTabLayoutUI* m_pMainTab = nullptr;
};

// The converter's box: title "提示", owned by parent (shown first if hidden).
int ShowMsgBox(duikit::HWND parent, const std::wstring& message, int mode);
// The installer's box with its own title.
int ShowMsgBox(duikit::HWND parent, const std::wstring& title, const std::wstring& message, int mode);
