#pragma once

#include "KitTypes.h"

namespace duikit {

// Narrows painting to a rectangle (rounded when round sizes are given) for its
// lifetime; nested clips intersect.
class CRenderClip {
public:
    CRenderClip(HDC hDC, const RECT& rc, long roundWidth = 0, long roundHeight = 0);
    ~CRenderClip();
    CRenderClip(const CRenderClip&) = delete;
    CRenderClip& operator=(const CRenderClip&) = delete;

private:
    HDC m_hDC;
};

}  // namespace duikit
