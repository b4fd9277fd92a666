#pragma once

#include "app/AppWindows.h"
#include "console/settings/GlobalSetting.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"

#include <gtest/gtest.h>

#include <QList>
#include <QWidget>

// The program's windows and a testbed agency server in a fresh client folder, with the relay's credentials
// in the settings.
class AppWindowsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        windows = CreateApplicationWindows();
        Setting.LOCAL_USER = "relay";
        Setting.LOCAL_PASSWORD.Value = "relay-demo";
    }
    void TearDown() override { DestroyApplicationWindows(windows); }

    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
};
