/*
 * Holds one process-wide result code, shared by all threads; each store replaces the last.
 */
#include "ZipResult.h"

#include <atomic>

namespace {

std::atomic<std::uint32_t> g_lastResult{0};

}  // namespace

std::uint32_t ZipLastResult()
{
    return g_lastResult.load();
}

void SetZipLastResult(ZipResult result)
{
    g_lastResult.store(static_cast<std::uint32_t>(result));
}
