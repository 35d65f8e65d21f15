// Every main window of this test program reads and writes its settings in a folder of its own
// that goes with the run: no test may touch a user's settings file. Tests that look at the
// file set places of their own on top (TQNScopedSettingsPlaces).
#include "QNMainSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

class TSettingsSandbox : public ::testing::Environment {
public:
    void SetUp() override
    {
        mFolder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(mFolder->isValid());
        SetQNSettingsPlaces(mFolder->filePath(QStringLiteral("quarnel.ini")),
                            mFolder->filePath(QStringLiteral("user")));
    }
    void TearDown() override
    {
        SetQNSettingsPlaces(QString(), QString());
        mFolder.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> mFolder;
};

::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new TSettingsSandbox);

} // namespace
