/*
 * Runs a nested event loop, which Run skips when End came first.
 */
#include "CModalLoop.h"

#include "CKitApplication.h"

namespace duikit::detail {

void CModalLoop::Run()
{
    if (!m_ended)
        CKitApplication::Instance().RunLoop(m_loop);
}

void CModalLoop::End()
{
    m_ended = true;
    m_loop.exit();
}

}  // namespace duikit::detail
