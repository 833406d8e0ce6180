#pragma once

#include "KitTypes.h"
#include "TFontInfo.h"
#include "UIEvents.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace duikit {

class CControlUI;

namespace detail {
class CFontTable;
class CHostPainter;
class CTimerSet;
}  // namespace detail

// Cursor shapes for CPaintManagerUI::SetCursor.
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_HAND = 32649;
constexpr int IDC_HELP = 32651;

// Process set-up of the kit (static part) and, per window, the owner of the
// control tree: it lays the tree out, paints it, routes mouse and keyboard
// messages to controls, keeps focus, hover and capture, runs control timers
// and passes notifications to the window's notifiers. UI thread only.
class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // --- process set-up ---
    // Creates the application on the calling thread, which becomes the UI
    // thread; call once before the first window.
    static void SetInstance(HINSTANCE hInstance);
    static HINSTANCE GetInstance();
    // The program's folder with a trailing "/".
    static std::wstring GetInstancePath();
    // The skin folder; names of layouts and images are relative to it.
    static void SetResourcePath(const std::wstring& path);
    static std::wstring GetResourcePath();
    // A zip (static bytes, e.g. embedded) becomes the skin; false if no zip.
    static bool SetResourceZip(const void* data, std::size_t size);
    // A zip file (relative to the resource path) becomes the skin.
    static bool SetResourceZip(const std::wstring& zipPath);
    static void ClearResourceZip();
    static bool IsResourceZip();
    // The bytes of a skin file (from the zip when one is set, else the folder).
    static bool LoadResource(const std::wstring& name, std::vector<unsigned char>& bytes);
    // Runs until PostQuitMessage; windows destroyed meanwhile are freed.
    static void MessageLoop();

    // --- the window ---
    void Init(HWND hWnd);
    HWND GetPaintWindow() const { return m_hWnd; }
    // Takes ownership of root and initialises the tree.
    bool AttachDialog(CControlUI* root);
    // Gives up the root without deleting it (a menu whose controls outlive it).
    CControlUI* DetachRoot();
    CControlUI* GetRoot() const { return m_root; }
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    // Forgets every reference to control and its children (focus, hover,
    // capture); called when they leave the tree.
    void ReapObjects(CControlUI* control);
    // Deletes control on the next loop turn.
    void AddDelayedCleanup(CControlUI* control);

    SIZE GetInitSize() const { return m_initSize; }
    void SetInitSize(long cx, long cy);
    // left, top, right: insets of the caption band; bottom: its height.
    const RECT& GetCaptionRect() const { return m_rcCaption; }
    void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
    SIZE GetMinInfo() const { return m_minInfo; }
    void SetMinInfo(long cx, long cy);
    // 0-255; kept as given, shown through the window's opacity.
    BYTE GetLayeredOpacity() const { return m_opacity; }
    void SetLayeredOpacity(BYTE opacity);
    DWORD GetDefaultFontColor() const { return m_defaultFontColor; }
    void SetDefaultFontColor(DWORD argb) { m_defaultFontColor = argb; }
    DWORD GetDefaultDisabledColor() const { return m_defaultDisabledColor; }
    void SetDefaultDisabledColor(DWORD argb) { m_defaultDisabledColor = argb; }

    void AddFont(int id, const TFontInfo& info, bool isDefault = false);
    const TFontInfo& GetFontInfo(int id) const;
    // The kit's font objects (for the render engine).
    detail::CFontTable& GetFontTable() const { return *m_fonts; }
    void AddDefaultAttributeList(std::wstring_view controlClass, std::wstring_view attributes);
    std::wstring GetDefaultAttributeList(std::wstring_view controlClass) const;

    CControlUI* FindControl(std::wstring_view name) const;
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* parent, std::wstring_view name) const;
    CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;

    void Invalidate();
    void Invalidate(const RECT& rc);
    // The tree is laid out again before the next paint or mouse message.
    void NeedUpdate();
    // Lays the tree out now if anything changed since the last layout.
    void UpdateLayout();
    // Paints the dirty rectangle; called by the window's host.
    void Paint(HDC hDC, const RECT& rcPaint);

    CControlUI* GetFocus() const { return m_focus; }
    void SetFocus(CControlUI* control);
    POINT GetMousePos() const { return m_mousePos; }
    void SetCursor(int cursorId);

    bool SetTimer(CControlUI* control, UINT id, UINT milliseconds);
    bool KillTimer(CControlUI* control, UINT id);
    void KillTimer(CControlUI* control);

    bool AddOptionGroup(std::wstring_view group, CControlUI* control);
    std::vector<CControlUI*> GetOptionGroup(std::wstring_view group) const;
    void RemoveOptionGroup(std::wstring_view group, CControlUI* control);

    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void SendNotify(TNotifyUI& msg);
    void SendNotify(CControlUI* control, std::wstring_view type, WPARAM wParam = 0, LPARAM lParam = 0);

    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);
    // Filters first, then the controls; true when the message was handled.
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

private:
    bool RunFilters(const std::vector<IMessageFilterUI*>& filters, UINT uMsg, WPARAM wParam, LPARAM lParam,
                    LRESULT& lRes);
    bool RouteMouse(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool RouteKey(UINT uMsg, WPARAM wParam);
    void OnMouseMove(POINT pt, WPARAM keys);
    void OnMouseLeave();
    void OnButtonDown(POINT pt, WPARAM keys, int eventType);
    void OnButtonUp(POINT pt, WPARAM keys);
    void OnWheel(WPARAM wParam, LPARAM lParam);
    bool InCaption(POINT pt, CControlUI* under) const;
    void SetHover(CControlUI* control, POINT pt, WPARAM keys);
    void Deliver(CControlUI* control, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0, WORD keys = 0);
    void OnTimer(const void* owner, UINT_PTR id);
    void ShowToolTip();
    void FlushDelayedCleanup();
    bool IsInSubtree(const CControlUI* control, const CControlUI* root) const;

    HWND m_hWnd = nullptr;
    CControlUI* m_root = nullptr;
    CControlUI* m_focus = nullptr;
    CControlUI* m_hover = nullptr;
    CControlUI* m_captured = nullptr;
    POINT m_mousePos;
    bool m_updateNeeded = true;
    SIZE m_initSize;
    RECT m_rcCaption;
    SIZE m_minInfo;
    BYTE m_opacity = 255;
    DWORD m_defaultFontColor = 0xFF000000;
    DWORD m_defaultDisabledColor = 0xFFA7A6AA;
    std::unique_ptr<detail::CFontTable> m_fonts;
    std::unique_ptr<detail::CHostPainter> m_hostPainter;
    detail::CTimerSet* m_timers;  // a QObject, deleted on a later loop turn
    std::map<std::wstring, std::wstring> m_defaultAttributes;
    std::map<std::wstring, std::vector<CControlUI*>> m_optionGroups;
    std::vector<INotifyUI*> m_notifiers;
    std::vector<IMessageFilterUI*> m_preFilters;
    std::vector<IMessageFilterUI*> m_filters;
    std::vector<CControlUI*> m_delayedCleanup;
    // Queued work checks it, so nothing runs for a manager that is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace duikit
