/*
 * Opens the dialog for customising the main tool bar by a double click on the real application
 * window, edits its list and checks what reaches the bar. Layout reads the bar itself rather than
 * the dialog, so comparing it before and after shows whether a change was applied. Cancel must
 * leave the bar and the client folder alone, while OK must change the bar and write toolbar.ini.
 * Rows and bar actions share one order, so a bar index also serves as a row number.
 */
#include "app/AppWindowsFixture.h"
#include "app/ToolbarCustomize.h"
#include "console/base/ClientFolder.h"
#include "console/base/IniFile.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The bar's item names in order, hidden ones in brackets.
QStringList Layout() {
    QStringList names;
    for (QAction* action : DeskPart<QToolBar>("toolbarMain")->actions()) {
        QString name = action->isSeparator() ? "-" : action->objectName();
        // An action made by QToolBar::addWidget carries no object name of its own, so the name is
        // taken from the widget inside it.
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
            name = widgetAction->defaultWidget()->objectName();
        names << (action->isVisible() ? name : "[" + name + "]");
    }
    return names;
}

class ToolbarCustomizeTest : public AppWindowsFixture {
protected:
    TfrmToolbarCustomize* OpenByDoubleClick() {
        QTest::mouseDClick(DeskPart<QToolBar>("toolbarMain"), Qt::LeftButton, {}, QPoint(2, 2));
        // Gives null when no dialog was opened, so callers assert on the result before using it.
        return Desk()->findChild<TfrmToolbarCustomize*>();
    }
};

}  // namespace

TEST_F(ToolbarCustomizeTest, ADoubleClickOpensTheDialogWithTheBarsItemsInOrder) {
    TfrmToolbarCustomize* dialog = OpenByDoubleClick();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("自定义工具栏"));
    QStringList captions;
    for (int i = 0; i < dialog->lbItems->count(); ++i) {
        EXPECT_EQ(dialog->lbItems->item(i)->checkState(), Qt::Checked);
        captions << dialog->lbItems->item(i)->text();
    }
    EXPECT_EQ(captions.size(), DeskPart<QToolBar>("toolbarMain")->actions().size());
    EXPECT_EQ(captions.mid(0, 3), QString::fromUtf8("登录 注销 刷新").split(' '));
    EXPECT_TRUE(captions.contains(QString::fromUtf8("日期")));
    EXPECT_TRUE(captions.contains(QString::fromUtf8("配置选择")));
    EXPECT_EQ(dialog->lbItems->item(0)->icon().isNull(), false);

    // Up and down only where there is room.
    dialog->lbItems->setCurrentRow(0);
    EXPECT_FALSE(dialog->btnUp->isEnabled());
    EXPECT_TRUE(dialog->btnDown->isEnabled());
    dialog->lbItems->setCurrentRow(dialog->lbItems->count() - 1);
    EXPECT_TRUE(dialog->btnUp->isEnabled());
    EXPECT_FALSE(dialog->btnDown->isEnabled());
}

TEST_F(ToolbarCustomizeTest, ConfirmPutsTheNewLayoutOnTheBarAndKeepsItCancelLeavesTheBar) {
    const QStringList before = Layout();
    const int idCard = before.indexOf("btnIDCard");
    // indexOf gives -1 for a missing button, which this stops, and a larger index leaves room for
    // the two upward moves below.
    ASSERT_GT(idCard, 2);

    TfrmToolbarCustomize* dialog = OpenByDoubleClick();
    ASSERT_NE(dialog, nullptr);
    dialog->lbItems->setCurrentRow(idCard);
    dialog->btnUp->click();
    dialog->btnUp->click();
    dialog->lbItems->item(1)->setCheckState(Qt::Unchecked);
    dialog->btnCancel->click();
    // Lets pending events, deferred deletions included, run before the next lookup, since
    // findChild could otherwise return the cancelled dialog.
    QTest::qWait(0);
    EXPECT_EQ(Layout(), before);
    EXPECT_FALSE(QFile::exists(ClientPath("toolbar.ini")));

    dialog = OpenByDoubleClick();
    ASSERT_NE(dialog, nullptr);
    dialog->lbItems->setCurrentRow(idCard);
    dialog->btnUp->click();
    dialog->btnUp->click();
    dialog->lbItems->item(1)->setCheckState(Qt::Unchecked);
    dialog->btnOK->click();

    QStringList expected = before;
    // Two clicks on Up take the item two places forward: from index 10, for example, to index 8.
    expected.move(idCard, idCard - 2);
    expected[1] = "[btnLogout]";
    EXPECT_EQ(Layout(), expected);
    // Kept in the client folder, so the next sign-in finds it.
    const TIniFile ini(ClientPath("toolbar.ini"));
    // File keys count from 1 and list indexes from 0, so index idCard - 2 is stored as Item(idCard
    // - 1); index 8 becomes Item9.
    EXPECT_EQ(ini.ReadString("toolbarMain", "Item" + QByteArray::number(idCard - 1), {}), "btnIDCard");
    // The default is true, so a false result can only come from a stored value.
    EXPECT_FALSE(ini.ReadBool("toolbarMain", "Visible2", true));
}
