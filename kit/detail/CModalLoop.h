#pragma once

#include "KitTypes.h"

#include <QEventLoop>

namespace duikit::detail {

// The nested loop of one ShowModal call. It lives on ShowModal's stack, so the
// result survives the window object deleting itself.
class CModalLoop {
public:
    void Run();
    void End();
    UINT result = 0;

private:
    QEventLoop m_loop;
    bool m_ended = false;
};

}  // namespace duikit::detail
