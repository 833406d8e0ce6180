/*
 * Builds the engine pool from a program path based on GetModuleDir and the pool's own default
 * size.
 */
#include "EngineProgram.h"

#include "FileUtils.h"
#include "ProcessUtils.h"
#include "StringUtils.h"

std::unique_ptr<EnginePool> MakeEnginePool()
{
    EnginePoolOptions options;
    options.program = WideToAnsi(JoinPath(GetModuleDir(), L"pictavo-engine"));
    options.size = EnginePool::DefaultSize();
    return std::make_unique<EnginePool>(options);
}
