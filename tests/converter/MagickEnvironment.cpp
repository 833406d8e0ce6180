// Test binaries that convert start ImageMagick once, as the converter does,
// and shut it down after the last test (the windows, and with them the
// workers, are gone by then).
#include "MagickRuntime.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class MagickEnvironment : public ::testing::Environment {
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

[[maybe_unused]] ::testing::Environment* const g_magick = ::testing::AddGlobalTestEnvironment(new MagickEnvironment);

}  // namespace
