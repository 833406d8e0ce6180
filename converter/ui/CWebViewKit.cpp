#include "CWebViewKit.h"

#include "CMsgBoxDlg.h"

#include <dlfcn.h>

namespace {

using InitializeFunction = void (*)(const void* settings);
using ShutdownFunction = void (*)();

constexpr char kInitialize[] = "wkeInitializeEx";
constexpr char kShutdown[] = "wkeShutdown";

std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

}  // namespace

CWebViewKit::~CWebViewKit() { Shutdown(); }

const std::vector<const char*>& CWebViewKit::EntryPoints()
{
    static const std::vector<const char*> kNames = {
        kInitialize,          kShutdown,           "wkeCreateWebView",  "wkeDestroyWebView",
        "wkeSetUserAgent",    "wkeOnTitleChanged", "wkeOnURLChanged",   "wkeOnLoadingFinish",
        "wkeOnNavigation",    "wkeOnPaintUpdated", "wkeGetViewDC",      "wkeGetCursorInfoType",
        "jsBindFunction",     "jsArg",             "jsToTempStringW",   "jsUndefined",
    };
    return kNames;
}

bool CWebViewKit::Bind(const std::string& path, const MissingReport& reportMissing)
{
    m_library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) return false;
    if (auto initialize = reinterpret_cast<InitializeFunction>(Resolve(kInitialize))) {
        initialize(nullptr);
        m_started = true;
    }
    for (const char* name : EntryPoints())
        if (!Resolve(name)) reportMissing(Widen(name));
    return true;
}

void* CWebViewKit::Resolve(const char* entryPoint) const
{
    return m_library ? ::dlsym(m_library, entryPoint) : nullptr;
}

void CWebViewKit::Shutdown()
{
    if (!m_started) return;
    m_started = false;
    if (auto shutdown = reinterpret_cast<ShutdownFunction>(Resolve(kShutdown))) shutdown();
}

void ShowMissingWebViewEntryPoint(const std::wstring& entryPoint)
{
    CMsgBoxDlg box(MsgBoxVariant::Converter);
    if (!box.Create(nullptr, entryPoint.c_str(), 0x96C80000, 0x40000)) return;
    box.SetMessage(entryPoint, L"wke api not found", kMsgBoxSingleOk);
    box.CenterWindow();
    box.ShowModal();
}
