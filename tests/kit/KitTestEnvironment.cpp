// Every kit test binary starts the kit once, on the main thread, before its
// first test (the sandbox main has set the offscreen platform by then).
#include "CPaintManagerUI.h"

#include <gtest/gtest.h>

namespace {

class KitEnvironment : public ::testing::Environment {
public:
    void SetUp() override { duikit::CPaintManagerUI::SetInstance(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new KitEnvironment);

}  // namespace
