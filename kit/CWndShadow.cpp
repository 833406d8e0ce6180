/*
 * Manages the widget that paints a window's shadow. Initialize has to come before Create, which
 * needs a window with a host widget and refuses a second call once it has succeeded; SetImage then
 * supplies the picture, and the queries read the widget's state.
 */
#include "CWndShadow.h"

#include "CWindowWnd.h"
#include "detail/CHostWidget.h"
#include "detail/CImageCache.h"
#include "detail/CShadowWidget.h"
#include "detail/CWindowTable.h"
#include "detail/QtConvert.h"

namespace duikit {

namespace {
bool g_initialized = false;
}

CWndShadow::~CWndShadow()
{
    if (m_widget)
        m_widget->deleteLater();
}

bool CWndShadow::Initialize(HINSTANCE)
{
    g_initialized = true;
    return true;
}

bool CWndShadow::Create(HWND hParent)
{
    CWindowWnd* window = detail::CWindowTable::Instance().Window(hParent);
    if (!g_initialized || !window || !window->GetHostWidget() || m_widget)
        return false;
    m_widget = new detail::CShadowWidget(window->GetHostWidget());
    return true;
}

bool CWndShadow::SetImage(std::wstring_view image, RECT corner, RECT holeOffset)
{
    if (!m_widget)
        return false;
    const QImage* picture = detail::CImageCache::Instance().Get(std::wstring(image));
    // A failed load passes an empty image, which replaces the earlier picture instead of leaving
    // it in place.
    m_widget->SetImage(picture ? *picture : QImage(), corner, holeOffset);
    return picture != nullptr;
}

bool CWndShadow::IsShown() const
{
    return m_widget && m_widget->isVisible();
}

RECT CWndShadow::GetShadowRect() const
{
    return IsShown() ? detail::ToRect(m_widget->frameGeometry()) : RECT{};
}

}  // namespace duikit
