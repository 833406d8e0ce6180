#pragma once

#include "IHostPainter.h"

namespace duikit {
class CPaintManagerUI;
}

namespace duikit::detail {

// Lets a host widget's paint event reach its window's paint manager.
class CHostPainter : public IHostPainter {
public:
    explicit CHostPainter(CPaintManagerUI* manager) : m_manager(manager) {}
    void PaintHost(QPainter& painter, const QRect& dirty) override;
    CPaintManagerUI* Manager() const override { return m_manager; }

private:
    CPaintManagerUI* m_manager;
};

}  // namespace duikit::detail
