#include "app/AppWindowsFixture.h"
#include "chat/ui/SystemMsg.h"
#include "console/base/Gbk.h"
#include "phone/ui/Phone.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <QAction>

#include <functional>

// The menu items that show a window, and a notice for the notice window, bring the window back whether it
// was hidden or minimised.
TEST_F(AppWindowsFixture, ShowingMenuItemsAndNoticesBringTheirWindowBackFromMinimised) {
    struct Case {
        const char* What;
        QWidget* Window;
        std::function<void()> Show;
    };
    // The menu items as a signed-in agent finds them.
    DeskPart<QAction>("menuShowSystemMsg")->setEnabled(true);
    DeskPart<QAction>("menuShowPhone")->setEnabled(true);
    const Case cases[] = {
        {"查看系统消息", frmSystemMsg, [] { DeskPart<QAction>("menuShowSystemMsg")->trigger(); }},
        {"查看电话面板", frmPhone, [] { DeskPart<QAction>("menuShowPhone")->trigger(); }},
        {"a notice", frmSystemMsg, [] { Desk()->ShowSystemNotice(Utf8ToGbk("今日航班正常")); }},
    };
    for (const Case& c : cases) {
        for (bool minimised : {false, true}) {
            SCOPED_TRACE(std::string(c.What) + (minimised ? ", minimised" : ", hidden"));
            c.Window->hide();
            if (minimised) c.Window->showMinimized();
            c.Show();
            EXPECT_TRUE(c.Window->isVisible());
            EXPECT_FALSE(c.Window->isMinimized());
        }
    }
}
