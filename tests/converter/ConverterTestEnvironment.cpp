// Every converter test binary starts the window kit once, on the main thread,
// before its first test (the sandbox main has chosen the offscreen platform).
#include "CPaintManagerUI.h"
#include "CWndShadow.h"

#include <gtest/gtest.h>

namespace {

class KitEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        duikit::CPaintManagerUI::SetInstance(nullptr);
        duikit::CWndShadow::Initialize(nullptr);
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

}  // namespace
