/*
 * Loads a plugin, starts it and fills a table of function pointers looked up by name. The table is
 * published through SetWkeApi when every pointer was found, and Shutdown withdraws it before
 * ending the plugin. What gets published is the address of the member m_api, so this object must
 * outlive every use of the table.
 */
#include "CWebViewKit.h"

#include "CMsgBoxDlg.h"
#include "StringUtils.h"

#include <dlfcn.h>

namespace {

constexpr char kInitialize[] = "wkeInitializeEx";
constexpr char kNoBrowser[] = "no browser for the web view is installed (chromium-headless-shell or chromium)";

}  // namespace

CWebViewKit::~CWebViewKit()
{
    Shutdown();
}

const std::vector<const char*>& CWebViewKit::EntryPoints()
{
// The macro list is expanded here into strings and in Bind into lookups, so both cover the same
// entry points.
#define PICTAVO_WKE_NAME(name) #name,
    static const std::vector<const char*> kNames = {PICTAVO_WEBVIEW_ENTRY_POINTS(PICTAVO_WKE_NAME)};
#undef PICTAVO_WKE_NAME
    return kNames;
}

bool CWebViewKit::Bind(const std::string& path, const MissingReport& reportMissing)
{
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call; RTLD_LOCAL keeps
    // the plugin's symbols from serving other libraries.
    m_library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library)
        return false;
    if (auto initialize = reinterpret_cast<decltype(&::wkeInitializeEx)>(Resolve(kInitialize))) {
        // Set before the call, so Shutdown calls wkeShutdown even after a failed start.
        m_started = true;
        if (!initialize(nullptr)) {
            m_problem = kNoBrowser;
            return false;
        }
    }
    bool complete = true;
#define PICTAVO_WKE_RESOLVE(name)                                                                                      \
    m_api.name = reinterpret_cast<decltype(m_api.name)>(Resolve(#name));                                               \
    if (!m_api.name) {                                                                                                 \
        complete = false;                                                                                              \
        reportMissing(AnsiToWide(#name));                                                                              \
    }
    PICTAVO_WEBVIEW_ENTRY_POINTS(PICTAVO_WKE_RESOLVE)
#undef PICTAVO_WKE_RESOLVE
    // Controls call the kit without checking each entry point: a partial kit
    // is reported and then left unused.
    if (complete)
        SetWkeApi(&m_api);
    // Also true for a partial kit; the caller learns of the gaps through reportMissing alone.
    return true;
}

void* CWebViewKit::Resolve(const char* entryPoint) const
{
    return m_library ? ::dlsym(m_library, entryPoint) : nullptr;
}

void CWebViewKit::AllowBindingHost(const std::wstring& host)
{
    // A published table is a complete one, so this test also guarantees that the pointer called is
    // not null.
    if (GetWkeApi() == &m_api)
        m_api.wkeAllowBindingHost(host.c_str());
}

void CWebViewKit::Shutdown()
{
    if (GetWkeApi() == &m_api)
        SetWkeApi(nullptr);
    if (!m_started)
        return;
    // Cleared first, so the destructor does nothing more after an explicit Shutdown.
    m_started = false;
    if (auto shutdown = reinterpret_cast<decltype(&::wkeShutdown)>(Resolve("wkeShutdown")))
        shutdown();
}

void ShowMissingWebViewEntryPoint(const std::wstring& entryPoint)
{
    CMsgBoxDlg box(MsgBoxVariant::Converter);
    if (!box.Create(nullptr, entryPoint.c_str(), 0x96C80000, 0x40000))
        return;
    box.SetMessage(entryPoint, L"wke api not found", kMsgBoxSingleOk);
    box.CenterWindow();
    box.ShowModal();
}
