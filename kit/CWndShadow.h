#pragma once

#include "KitTypes.h"

#include <string_view>

namespace duikit {

namespace detail {
class CShadowWidget;
}

// A drop shadow around a window: a nine-slice image drawn in a translucent
// window that follows its owner. It shows only where windows can blend
// (a compositor, or headless); otherwise it quietly draws nothing. A missing
// image only loses the shadow.
class CWndShadow {
public:
    CWndShadow() = default;
    ~CWndShadow();
    CWndShadow(const CWndShadow&) = delete;
    CWndShadow& operator=(const CWndShadow&) = delete;

    // Once per process, before the first Create.
    static bool Initialize(HINSTANCE hInstance);

    bool Create(HWND hParent);
    // corner: the image's border widths (left, top, right, bottom), also how
    // far the shadow reaches out; holeOffset moves the undrawn middle's edges.
    bool SetImage(std::wstring_view image, RECT corner, RECT holeOffset);
    bool IsShown() const;
    // In screen coordinates; empty while nothing is shown.
    RECT GetShadowRect() const;

private:
    detail::CShadowWidget* m_widget = nullptr;
};

}  // namespace duikit
