#include "console/base/IniFile.h"
#include "console/settings/GlobalSetting.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// The gateway check key is an installation value: read from [PAY], never given a value of its own, never
// written back.
TEST(CheckKeySetting, ReadFromTheFileAndNeverWritten) {
    TTempClientFolder folder;
    LoadSettings("QKClient.ini");
    EXPECT_EQ(Setting.CHINAPAY_CHECKKEY, "");

    folder.Write("QKClient.ini", "[PAY]\r\nCHINAPAY_CHECKKEY= 654321 \r\nPNRWIN_HOST=gw.example\r\n");
    LoadSettings("QKClient.ini");
    EXPECT_EQ(Setting.CHINAPAY_CHECKKEY, "654321");
    EXPECT_EQ(Setting.PNRWIN_HOST, "gw.example");

    Setting.CHINAPAY_CHECKKEY = "111111";
    SaveSettings("QKClient.ini");
    EXPECT_EQ(TIniFile(folder.File("QKClient.ini")).ReadString("PAY", "CHINAPAY_CHECKKEY", {}), "654321");
}

}  // namespace
