#pragma once

#include "KitTypes.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace duikit::detail {

// The translucent window that draws a drop shadow around its owner and
// follows it: moved, resized, shown and hidden with it.
class CShadowWidget : public QWidget {
public:
    explicit CShadowWidget(QWidget* owner);
    void SetImage(const QImage& image, const RECT& corner, const RECT& holeOffset);
    void Sync();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_owner;
    QImage m_image;
    RECT m_corner;
    RECT m_hole;
};

}  // namespace duikit::detail
