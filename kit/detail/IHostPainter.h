#pragma once

class QPainter;
class QRect;

namespace duikit {
class CPaintManagerUI;
}

namespace duikit::detail {

// Whoever draws a host widget's content (the window's paint manager).
class IHostPainter {
public:
    virtual ~IHostPainter() = default;
    virtual void PaintHost(QPainter& painter, const QRect& dirty) = 0;
    virtual CPaintManagerUI* Manager() const = 0;
};

}  // namespace duikit::detail
