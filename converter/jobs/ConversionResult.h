#pragma once

#include "ConversionItem.h"

#include <cstdint>
#include <string>

// What a worker reports for one item: the item as it took it, with the path
// its output went to (or would have gone to), and the outcome. Whoever receives it owns it.
struct ConversionResult : ConversionItem {
    // 0 success, -1 the engine reported failure.
    std::int32_t resultCode = 0;
    // The engine's reason on failure; a decoder's warning after a success.
    std::wstring errorText;
    // The run of the tab that queued the item: a record of a run that a new
    // start has replaced is stale.
    std::uint32_t run = 0;
    // 1 when the queue was empty right after the worker took this item.
    std::uint8_t last = 0;
};
