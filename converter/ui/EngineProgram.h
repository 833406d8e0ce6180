#pragma once

#include "EnginePool.h"

#include <memory>

// The converter's engine pool: the pictavo-engine program beside the
// converter, one process per core.
std::unique_ptr<EnginePool> MakeEnginePool();
