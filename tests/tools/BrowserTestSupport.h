#pragma once
// A browser over the generated game of the scan tests, with its log lines kept, for the tests
// of the browser's tabs.

#include "ScanTestSupport.h"
#include "uFrmResourceBrowser.h"

#include <gtest/gtest.h>

#include <QTest>

class TQNBrowserTest : public ::testing::Test {
protected:
    TQNScanGame mGame;
    TfrmResourceBrowser mBrowser;
    QStringList mLog;

    void SetUp() override
    {
        mBrowser.SetOnLog([this](TfrmResourceBrowser*, const QString& AText) { mLog.append(AText); });
    }

    // Runs the event loop until the browser's scan finished (or the time is up).
    bool WaitUntilLoaded()
    {
        return QTest::qWaitFor([this] { return !mBrowser.IsFontScanActive() && mBrowser.IsFontListLoaded(); }, 20000);
    }
};
