/*
 * Opens a layout in a window and exposes its behaviour through public fields that a test fills in
 * before or reads after. The window asks for its skin through the overrides, which answer with
 * layout and the embedded zip's id. Messages go to custom first and notifications are recorded on
 * their way to the base class, while clicks are recorded and then passed to onClick.
 */
#pragma once

#include "WindowImplBase.h"
#include "controls/CControlUI.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The gallery layout in a real window, read from the zip embedded in the test
// binary. It records clicks and notifications and lets a test answer any
// message before the kit does.
class GalleryWindow : public duikit::WindowImplBase {
public:
    static constexpr duikit::UINT kZipId = 900;

    // Set before Open to show something else; inline XML works as well as a file name.
    std::wstring layout = L"gallery.xml";
    std::vector<std::wstring> clicks;                          // sender names
    std::vector<std::pair<std::wstring, std::wstring>> notes;  // (type, sender)
    std::function<std::optional<duikit::LRESULT>(duikit::UINT, duikit::WPARAM, duikit::LPARAM)> custom;
    std::function<duikit::CControlUI*(std::wstring_view)> factory;
    std::function<void(GalleryWindow&, duikit::TNotifyUI&)> onClick;
    std::function<void()> onFinal;
    // Records whether btn_ok could already be found when InitWindow ran; it stays false for a
    // layout without that control.
    bool treeReadyAtInit = false;

    duikit::HWND Open(duikit::HWND parent = nullptr, const wchar_t* title = L"gallery")
    {
        return Create(parent, title, duikit::WS_POPUP | duikit::WS_VISIBLE, 0);
    }
    duikit::CControlUI* Find(const wchar_t* name) { return m_pm.FindControl(name); }

    const wchar_t* GetWindowClassName() const override { return L"GalleryWindow"; }
    std::wstring GetSkinFile() override { return layout; }
    duikit::UINT GetResourceType() const override { return duikit::UILIB_ZIPRESOURCE; }
    duikit::UINT GetResourceID() const override { return kZipId; }
    void InitWindow() override { treeReadyAtInit = m_pm.FindControl(L"btn_ok") != nullptr; }
    void Notify(duikit::TNotifyUI& msg) override
    {
        // Noted before the base class handles it, so the entry precedes anything that handling
        // sets off.
        notes.emplace_back(msg.sType, msg.pSender ? msg.pSender->GetName() : L"");
        WindowImplBase::Notify(msg);
    }
    void OnClick(duikit::TNotifyUI& msg) override
    {
        clicks.push_back(msg.pSender->GetName());
        if (onClick)
            onClick(*this, msg);
    }
    duikit::CControlUI* CreateControl(std::wstring_view name) override { return factory ? factory(name) : nullptr; }

protected:
    duikit::LRESULT HandleCustomMessage(duikit::UINT msg, duikit::WPARAM wParam, duikit::LPARAM lParam,
                                        bool& bHandled) override
    {
        if (custom)
            if (auto result = custom(msg, wParam, lParam)) {
                bHandled = true;
                return *result;
            }
        return WindowImplBase::HandleCustomMessage(msg, wParam, lParam, bHandled);
    }
    void OnFinalMessage(duikit::HWND hwnd) override
    {
        WindowImplBase::OnFinalMessage(hwnd);
        // Runs after the base class has finished, so the callback sees the window's final handling
        // done.
        if (onFinal)
            onFinal();
    }
};
