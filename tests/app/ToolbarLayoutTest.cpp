/*
 * Checks saving and restoring a tool bar's order and visibility on small bars built in memory,
 * with toolbar.ini in a temporary client folder. Fill builds the same starting bar each time, and
 * BarLayout turns a bar into a list of names that can be compared. Restoring is tested against
 * handwritten file contents and against a file written by SaveToolbarLayout, and saving also
 * against a path that cannot be written.
 */
#include "app/ToolbarLayout.h"
#include "console/base/IniFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// A bar like the main window's: buttons, a separator and a widget.
void Fill(QToolBar& bar) {
    // The object name is also the section name under which the layout stands in the file.
    bar.setObjectName("toolbarMain");
    for (const char* name : {"btnLogin", "btnLogout", "btnLock"}) {
        auto* button = new QToolButton(&bar);
        button->setObjectName(name);
        bar.addWidget(button);
    }
    bar.addSeparator();
    auto* office = new QComboBox(&bar);
    office->setObjectName("cbOffice");
    bar.addWidget(office);
}

// Item names in order, hidden ones in brackets.
QStringList BarLayout(const QToolBar& bar) {
    QStringList names;
    for (QAction* action : bar.actions()) {
        QString name = action->isSeparator() ? "-" : action->objectName();
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
            name = widgetAction->defaultWidget()->objectName();
        // This is the action's own flag, which does not depend on the bar being on screen; these
        // bars are never shown.
        names << (action->isVisible() ? name : "[" + name + "]");
    }
    return names;
}

class ToolbarLayoutTest : public ::testing::Test {
protected:
    TTempClientFolder folder;
};

}  // namespace

TEST_F(ToolbarLayoutTest, RestoresOrderAndVisibilityAndSkipsWhatItDoesNotKnow) {
    // In the huge count case Item2 is missing but Item3 still takes effect, so a gap does not end
    // the reading: hidden btnLock comes first, then the separator, then the rest in their old
    // order. The partial case also shows that section names match regardless of case and that an
    // item without a Visible key stays visible.
    const struct {
        const char* Name;
        QByteArray File;
        QStringList Expected;
    } cases[] = {
        {"reordered",
         "[toolbarMain]\r\nCount=5\r\nItem1=btnLock\r\nVisible1=1\r\nItem2=-\r\nVisible2=1\r\nItem3="
         "cbOffice\r\n"
         "Visible3=0\r\nItem4=btnLogin\r\nVisible4=1\r\nItem5=btnLogout\r\nVisible5=1\r\n",
         {"btnLock", "-", "[cbOffice]", "btnLogin", "btnLogout"}},
        // Items the file leaves out keep their order behind the named ones; unknown names are skipped.
        {"partial",
         "[TOOLBARMAIN]\r\nCount=2\r\nItem1=btnLogout\r\nItem2=btnGone\r\n",
         {"btnLogout", "btnLogin", "btnLock", "-", "cbOffice"}},
        {"no section",
         "[other]\r\nCount=1\r\nItem1=btnLock\r\n",
         {"btnLogin", "btnLogout", "btnLock", "-", "cbOffice"}},
        {"bad count",
         "[toolbarMain]\r\nCount=x\r\nItem1=btnLock\r\n",
         {"btnLogin", "btnLogout", "btnLock", "-", "cbOffice"}},
        // A damaged file's count is no reason to read two billion items at sign-in.
        {"huge count",
         "[toolbarMain]\r\nCount=2147483647\r\nItem1=btnLock\r\nVisible1=0\r\nItem3=-\r\n",
         {"[btnLock]", "-", "btnLogin", "btnLogout", "cbOffice"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Restoring changes the bar, so each case needs a new one in the starting order.
        QToolBar bar;
        Fill(bar);
        folder.Write("toolbar.ini", c.File);
        RestoreToolbarLayout(&bar, folder.File("toolbar.ini"));
        EXPECT_EQ(BarLayout(bar), c.Expected);
        // The widgets are still on the bar after the moves.
        for (QAction* action : bar.actions()) {
            if (auto* widgetAction = qobject_cast<QWidgetAction*>(action)) {
                // Reordering takes actions off the bar and puts them back, and a widget that lost
                // its parent on the way would no longer appear there.
                EXPECT_EQ(widgetAction->defaultWidget()->parentWidget(), &bar);
            }
        }
    }
}

TEST_F(ToolbarLayoutTest, ASavedLayoutComesBack) {
    QToolBar bar;
    Fill(bar);
    // This list is a copy in the starting order, so actions[1] is still btnLogout after the move
    // below.
    const QList<QAction*> actions = bar.actions();
    // Adding an action the bar already holds moves it to the end instead of duplicating it.
    bar.addAction(actions[0]);  // btnLogin to the end
    actions[1]->setVisible(false);
    SaveToolbarLayout(&bar, folder.File("toolbar.ini"));
    EXPECT_EQ(BarLayout(bar), (QStringList{"[btnLogout]", "btnLock", "-", "cbOffice", "btnLogin"}));

    QToolBar fresh;
    Fill(fresh);
    RestoreToolbarLayout(&fresh, folder.File("toolbar.ini"));
    EXPECT_EQ(BarLayout(fresh), BarLayout(bar));
}

TEST_F(ToolbarLayoutTest, AFileThatCannotBeWrittenRaisesTheWriteError) {
    QToolBar bar;
    Fill(bar);
    // A plain file stands where the path needs a folder, so the write fails whatever rights the
    // user running the test has.
    folder.Write("plain", "x");
    EXPECT_THROW(SaveToolbarLayout(&bar, folder.File("plain/toolbar.ini")), TIniWriteError);
}
