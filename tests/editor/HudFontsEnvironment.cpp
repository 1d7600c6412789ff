#include <gtest/gtest.h>

#include "editor/HudTheme.h"

namespace
{
// Every test measures text in the embedded faces, as the editor does, whichever test runs first.
struct HudFontsEnvironment : ::testing::Environment
{
    void SetUp() override { core::HudTheme::loadHudFonts(); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new HudFontsEnvironment);
}
