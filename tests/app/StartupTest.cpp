#include "uFrmMain.h"
#include <gtest/gtest.h>
TEST(Startup, Smoke) { TfrmMain w({}); EXPECT_EQ(w.windowTitle(), QStringLiteral("Quarnel")); }
