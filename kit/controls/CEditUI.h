#pragma once

#include "CLabelUI.h"

namespace duikit {

namespace detail {
class CEditOverlay;
}

// A one-line text field. Unfocused it paints its text; focused it lays a
// native line edit over itself. Typing raises "textchanged"; leaving the
// field raises "killfocus"; Enter raises "return".
class CEditUI : public CLabelUI {
public:
    CEditUI();
    ~CEditUI() override;
    const wchar_t* GetClass() const override;
    void* GetInterface(std::wstring_view name) override;
    UINT GetControlFlags() const override;

    CDuiString GetText() const override;
    void SetText(std::wstring_view text) override;
    // Digits only, typed or pasted; SetText is not filtered.
    void SetNumberOnly(bool numberOnly);
    bool IsNumberOnly() const { return m_numberOnly; }
    void SetMaxChar(int maxChar);
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }
    void SetPasswordMode(bool password);

    void SetPos(RECT rc, bool needInvalidate = true) override;
    void SetVisible(bool visible = true) override;
    void SetInternVisible(bool visible = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(std::wstring_view name, std::wstring_view value) override;
    void PaintText(HDC hDC) override;

private:
    void OpenOverlay();
    void CloseOverlay();
    void PlaceOverlay();

    detail::CEditOverlay* m_overlay = nullptr;
    bool m_numberOnly = false;
    bool m_readOnly = false;
    bool m_password = false;
    int m_maxChar = 255;
};

}  // namespace duikit
