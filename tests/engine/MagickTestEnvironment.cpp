// Every engine test binary starts ImageMagick once, the way the converter
// does, and shuts it down after the last test.
#include "MagickRuntime.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MagickTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_runtime = std::make_unique<MagickRuntime>();
        ASSERT_TRUE(m_runtime->IsReady()) << m_runtime->Problem();
    }
    void TearDown() override { m_runtime.reset(); }

private:
    std::unique_ptr<MagickRuntime> m_runtime;
};

// Registered before main; its SetUp runs inside RUN_ALL_TESTS, after the
// sandbox has pointed TMPDIR at a private folder.
::testing::Environment* const g_magick = ::testing::AddGlobalTestEnvironment(new MagickTestEnvironment);

}  // namespace
