/*
 * Tests the hotkey dialog, first alone and then in the running program. The dialog fills its grid
 * from the global KeyMap and its key list from keys.dat; edits stay in the grid until saving,
 * which checks the rows and then updates both KeyMap and keymap.ini. The tests call the dialog's
 * click handlers directly, reload the file with LoadKeyMap and compare grid, map and file bytes.
 * KeyMap is shared by the process, so the fixture saves and restores it.
 */
#include "app/KeySetting.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/ConsoleEdit.h"
#include "console/ui/console/MessageBoxes.h"
#include "support/TempFolder.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"
#include "support/gui/InputEvents.h"
#include "support/gui/SignInFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What a message box would have said; the handler drops its icon and buttons.
struct TBox {
    QString Caption;
    QString Text;
};

KEYMAPING Entry(uint8_t ctrl, uint8_t shift, int code, const QByteArray& caption,
                const QByteArray& function) {
    KEYMAPING e;
    e.Ctrl = ctrl, e.Shift = shift, e.Code = code, e.Caption = caption, e.Function = function;
    return e;
}

// Reads the grid as pairs of command and key caption, in row order, so one comparison covers
// content and order.
QList<QPair<QString, QString>> GridRows(const TfrmKeySetting& dialog) {
    QList<QPair<QString, QString>> rows;
    for (int r = 0; r < dialog.sgKeyMap->rowCount(); ++r)
        rows.append({dialog.sgKeyMap->item(r, 0)->text(), dialog.sgKeyMap->item(r, 1)->text()});
    return rows;
}

class KeySettingTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedKeyMap = KeyMap;
        // Answering Ok at once keeps a message box from waiting for a user, and the recorded list
        // lets a test check that no box came up.
        previousBoxes = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString& caption,
                                                    const QString& text, QMessageBox::StandardButtons) {
            boxes.append({caption, text});
            return QMessageBox::Ok;
        });
        // The tests use the shipped key list, copied into the temporary client folder so that one
        // test can remove it without touching the source tree.
        QFile shipped(QStringLiteral(QK_SOURCE_DIR "/client/keys.dat"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        folder.Write("keys.dat", shipped.readAll());
        KeyMap = {Entry(1, 0, 116, "CTRL+F5", "SSR FOID"),
                  Entry(0, 1, 113, "SHIFT+F2", Utf8ToGbk("XN:张三"))};
    }
    void TearDown() override {
        SetMessageBoxHandler(previousBoxes);
        KeyMap = savedKeyMap;
    }

    // The delete, update and double-click handlers work on the grid's current row, so a test
    // selects the row before calling them.
    void Select(TfrmKeySetting& dialog, int row) { dialog.sgKeyMap->setCurrentCell(row, 0); }

    TTempClientFolder folder;
    QList<KEYMAPING> savedKeyMap;
    TMessageBoxHandler previousBoxes;
    QList<TBox> boxes;
};

}  // namespace

TEST_F(KeySettingTest, TheGridShowsTheKeyMapAndTheKeyListComesFromKeysDat) {
    TfrmKeySetting dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("快捷键设定"));
    EXPECT_EQ(dialog.sgKeyMap->horizontalHeaderItem(0)->text(), QString::fromUtf8("自动输入指令"));
    EXPECT_EQ(dialog.sgKeyMap->horizontalHeaderItem(1)->text(), QString::fromUtf8("快捷键"));
    EXPECT_EQ(GridRows(dialog), (QList<QPair<QString, QString>>{{"SSR FOID", "CTRL+F5"},
                                                                {QString::fromUtf8("XN:张三"), "SHIFT+F2"}}));
    EXPECT_TRUE(dialog.btDel->isEnabled());
    ASSERT_EQ(dialog.cmbKey->count(), 148);
    // F1 to F24 take places 0 to 23, so the combinations begin at 24.
    EXPECT_EQ(dialog.cmbKey->itemText(0), "F1");
    EXPECT_EQ(dialog.cmbKey->itemText(23), "F24");
    EXPECT_EQ(dialog.cmbKey->itemText(24), "CTRL+F1");
    EXPECT_EQ(dialog.cmbKey->itemText(147), "CTRL+SHIFT+Z");
    EXPECT_FALSE(dialog.cmbKey->isEditable());
    dialog.show();
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(KeySettingTest, AMissingKeyListIsToldOnceAndTheGridIsFilledAllTheSame) {
    QFile::remove(folder.File("keys.dat"));
    TfrmKeySetting dialog;
    EXPECT_EQ(dialog.cmbKey->count(), 0);
    EXPECT_EQ(dialog.sgKeyMap->rowCount(), 2);
    // The second showing would bring a second box if the dialog reported the missing list each
    // time.
    dialog.show();
    dialog.hide();
    dialog.show();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, QString::fromUtf8("错误"));
}

TEST_F(KeySettingTest, AddDeleteUpdateAndSaveRoundTripThroughKeymapIni) {
    TfrmKeySetting dialog;
    // Adding needs both texts; a key already in the grid is refused whatever its case.
    dialog.cmbKey->setCurrentIndex(-1);
    dialog.edOrder->setText("AV:");
    // No key is chosen here, so nothing is added and no box appears; the single box counted below
    // belongs to the duplicate key.
    dialog.btAddClick();
    EXPECT_EQ(dialog.sgKeyMap->rowCount(), 2);
    dialog.cmbKey->setEditable(true);
    // Row 0 already holds CTRL+F5, so this differs from it only in case.
    dialog.cmbKey->setEditText("ctrl+f5");
    dialog.btAddClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, QString::fromUtf8("快捷键已经定义!"));
    EXPECT_EQ(dialog.sgKeyMap->rowCount(), 2);
    // The handler for a key press in the box turns free text off again, after which setCurrentText
    // picks an entry from the list.
    dialog.cmbKeyKeyDown();
    EXPECT_FALSE(dialog.cmbKey->isEditable());

    // The command field still holds "AV:", so this row becomes AV: with CTRL+SHIFT+Q.
    dialog.cmbKey->setCurrentText("CTRL+SHIFT+Q");
    dialog.btAddClick();
    dialog.edOrder->setText("PAT:A");
    dialog.cmbKey->setCurrentText("F24");
    dialog.btAddClick();
    ASSERT_EQ(dialog.sgKeyMap->rowCount(), 4);

    // Double-clicking a row puts it into the fields; "更新" writes them back.
    Select(dialog, 1);
    dialog.sgKeyMapDblClick();
    EXPECT_EQ(dialog.edOrder->text(), QString::fromUtf8("XN:张三"));
    EXPECT_TRUE(dialog.cmbKey->isEditable());
    EXPECT_EQ(dialog.cmbKey->currentText(), "SHIFT+F2");
    dialog.edOrder->setText("XN:1");
    // The grid keeps the caption as typed, in small letters; it becomes SHIFT+F3 only when the map
    // is read back from the file.
    dialog.cmbKey->setEditText("shift+f3");
    dialog.btUpdateClick();

    // Removing row 0 moves the others up, so the updated row comes first in the grid, the map and
    // the file.
    Select(dialog, 0);
    dialog.btDelClick();
    EXPECT_EQ(GridRows(dialog), (QList<QPair<QString, QString>>{
                                    {"XN:1", "shift+f3"}, {"AV:", "CTRL+SHIFT+Q"}, {"PAT:A", "F24"}}));

    // The map changes only on "保存".
    EXPECT_EQ(KeyMap.size(), 2);
    dialog.btOkClick();
    EXPECT_TRUE(boxes.size() == 1);
    ASSERT_EQ(KeyMap.size(), 3);
    // Function keys count up from 112 for F1, so F3 is 114 and F24 is 135; a letter has the code
    // of its capital, so Q is 81.
    EXPECT_EQ(KeyMap[0].Code, 114);
    EXPECT_TRUE(KeyMap[0].Shift && !KeyMap[0].Ctrl);
    EXPECT_EQ(KeyMap[1].Code, 81);
    EXPECT_TRUE(KeyMap[1].Shift && KeyMap[1].Ctrl);
    EXPECT_EQ(KeyMap[2].Code, 135);

    // The next start reads the same map back; the new dialog shows it.
    KeyMap.clear();
    LoadKeyMap("keymap.ini");
    TfrmKeySetting reopened;
    EXPECT_EQ(GridRows(reopened), (QList<QPair<QString, QString>>{
                                      {"XN:1", "SHIFT+F3"}, {"AV:", "CTRL+SHIFT+Q"}, {"PAT:A", "F24"}}));
    // Sections are numbered from 1, so KEY3 is the third grid row.
    const TIniFile ini(folder.File("keymap.ini"));
    EXPECT_EQ(ini.ReadInteger("KEYMAP", "KEYNUM", 0), 3);
    EXPECT_EQ(ini.ReadString("KEY3", "FUNCTION", {}), "PAT:A");
}

TEST_F(KeySettingTest, SavingTheGridUnchangedWritesKeymapIniBackAsItWas) {
    // Keys without a character of their own, written otherwise than the program writes them, with commands
    // that are long, empty or no GBK text.
    const struct {
        // These hold the raw text of the file rather than numbers, so that spellings such as 0x41
        // can be checked after saving.
        QByteArray Ctrl, Shift, Code, Function;
        QString Caption;  // as the grid shows it
    } entries[] = {
        {"0", "0", "97", "AV:PEKSHA", "Num1"},
        {"1", "0", "32", "SD1Y1", "CTRL+Space"},
        {"0", "1", "13", "PAT:A", "SHIFT+Enter"},
        {"0", "0", "9", "RT", "Tab"},
        {"1", "1", "8", "XE1", "CTRL+SHIFT+Backspace"},
        {"0", "0", "111", "", "Num/"},
        {"2", "0", "0x41", "SSR FOID", "CTRL+A"},
        {"0", "0", "186",
         "\x80\xff"
         "FD:PEK",
         "Key186"},
        {"0", "1", "116", Utf8ToGbk("XN:张三") + QByteArray(3000, 'x'), "SHIFT+F5"},
        {"1", "0", "-4", "OSI", "CTRL+"},
    };
    QByteArray file = "[KEYMAP]\r\nKEYNUM=" + QByteArray::number(std::size(entries)) + "\r\n";
    int i = 0;
    for (const auto& e : entries)
        file += "[KEY" + QByteArray::number(++i) + "]\r\nCTRL=" + e.Ctrl + "\r\nSHIFT=" + e.Shift +
                "\r\nCODE=" + e.Code + "\r\nFUNCTION=" + e.Function + "\r\n";
    folder.Write("keymap.ini", file);
    // Some values need interpreting: CTRL=2 counts as held and 0x41 is 65, which gives CTRL+A.
    // Code 186 has no name and shows as Key186, while -4 leaves just "CTRL+".
    LoadKeyMap("keymap.ini");
    // Keeps the values as first loaded, to compare with the map after the dialog has saved it.
    const QList<KEYMAPING> loaded = KeyMap;

    TfrmKeySetting dialog;
    ASSERT_EQ(dialog.sgKeyMap->rowCount(), int(std::size(entries)));
    for (int row = 0; row < dialog.sgKeyMap->rowCount(); ++row)
        EXPECT_EQ(dialog.sgKeyMap->item(row, 1)->text(), entries[row].Caption) << row;
    dialog.btOkClick();
    EXPECT_TRUE(boxes.isEmpty());
    // The file has to match byte for byte. Writing rows back from the parsed numbers would turn
    // 0x41 into 65, and passing commands through a text conversion could lose the bytes that are
    // no GBK.
    EXPECT_EQ(folder.Read("keymap.ini"), file);
    ASSERT_EQ(KeyMap.size(), loaded.size());
    for (qsizetype row = 0; row < KeyMap.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(KeyMap[row].Ctrl, loaded[row].Ctrl);
        EXPECT_EQ(KeyMap[row].Shift, loaded[row].Shift);
        EXPECT_EQ(KeyMap[row].Code, loaded[row].Code);
        EXPECT_EQ(KeyMap[row].Function, loaded[row].Function);
    }

    // A row the agent changes is read from its caption, names and small letters alike; the others stay.
    Select(dialog, 1);
    dialog.sgKeyMapDblClick();
    // Num1 is 97 in the list above, so num2 has to give 98.
    dialog.cmbKey->setEditText("ctrl+num2");
    dialog.btUpdateClick();
    Select(dialog, 3);
    dialog.sgKeyMapDblClick();
    // Row 3 was Tab, code 9; the letter gives 65 although typed small.
    dialog.cmbKey->setEditText("shift+a");
    dialog.btUpdateClick();
    dialog.btOkClick();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(KeyMap[1].Code, 98);
    EXPECT_TRUE(KeyMap[1].Ctrl && !KeyMap[1].Shift);
    EXPECT_EQ(KeyMap[3].Code, 65);
    EXPECT_TRUE(KeyMap[3].Shift && !KeyMap[3].Ctrl);
    EXPECT_EQ(KeyMap[0].Code, 97);
    EXPECT_EQ(KeyMap[2].Code, 13);
    EXPECT_EQ(KeyMap[7].Function,
              "\x80\xff"
              "FD:PEK");
    QByteArray expected = file;
    // Only KEY2 and KEY4 may differ, since grid rows 1 and 3 are the second and fourth sections.
    // The section name in the search text ties each replacement to its own entry.
    expected.replace("[KEY2]\r\nCTRL=1\r\nSHIFT=0\r\nCODE=32", "[KEY2]\r\nCTRL=1\r\nSHIFT=0\r\nCODE=98");
    expected.replace("[KEY4]\r\nCTRL=0\r\nSHIFT=0\r\nCODE=9", "[KEY4]\r\nCTRL=0\r\nSHIFT=1\r\nCODE=65");
    EXPECT_EQ(folder.Read("keymap.ini"), expected);

    // Saved again unchanged, the file stays as it is now.
    dialog.btOkClick();
    EXPECT_EQ(folder.Read("keymap.ini"), expected);
}

TEST_F(KeySettingTest, ABadRowLeavesKeyMapAndTheFileUnchanged) {
    TfrmKeySetting dialog;
    // This first save creates the file whose bytes must survive the refused save below.
    dialog.btOkClick();
    ASSERT_TRUE(QFile::exists(folder.File("keymap.ini")));
    const QByteArray before = folder.Read("keymap.ini");

    dialog.edOrder->setText("SD");
    dialog.cmbKey->setEditable(true);
    // The list ends at F24, so this caption names no key. Adding accepts it; the error comes only
    // on saving.
    dialog.cmbKey->setEditText("CTRL+F25");
    dialog.btAddClick();
    dialog.edOrder->setText("RT");
    dialog.cmbKey->setEditText("F6");
    dialog.btAddClick();
    // Two rows plus SD and RT make four, and deleting the first leaves XN, SD and RT. The bad row
    // is now the second, which is the number the message has to contain.
    Select(dialog, 0);
    dialog.btDelClick();
    ASSERT_EQ(dialog.sgKeyMap->rowCount(), 3);

    dialog.btOkClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Caption, QString::fromUtf8("错误"));
    EXPECT_TRUE(boxes[0].Text.contains("2")) << boxes[0].Text.toStdString();
    // The refused save applies none of the edits: the deleted SSR FOID is still in the map, and
    // the good RT row has not been added.
    ASSERT_EQ(KeyMap.size(), 2);
    EXPECT_EQ(KeyMap[0].Function, "SSR FOID");
    EXPECT_EQ(KeyMap[1].Code, 113);
    EXPECT_EQ(folder.Read("keymap.ini"), before);
}

TEST_F(KeySettingTest, TheCommandIsTypedInCapitals) {
    TfrmKeySetting dialog;
    // Sends key events instead of calling setText, because the capitals are to come from typing.
    Type(dialog.edOrder, "ssr foid");
    EXPECT_EQ(dialog.edOrder->text(), "SSR FOID");
}

class KeySettingAtWorkTest : public SignInFixture {};

TEST_F(KeySettingAtWorkTest, TheMenuOpensTheDialogAndASavedHotkeyWorksInTheConsoleAtOnce) {
    QFile shipped(QStringLiteral(QK_SOURCE_DIR "/client/keys.dat"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // The dialog reads its key list on construction, so the file has to be there before Start.
    folder.Write("keys.dat", shipped.readAll());
    Start();
    SignInThroughDialog("agent");
    ASSERT_TRUE(Desk()->SignedIn());
    ASSERT_TRUE(frmKeySetting);

    bool shown = false;
    // Triggering the menu item returns only after the dialog is closed. The timer is therefore
    // queued first and runs inside the dialog's event loop, where it makes the entry, saves it and
    // closes the dialog.
    QTimer::singleShot(0, frmKeySetting, [&] {
        shown = frmKeySetting->isVisible();
        frmKeySetting->edOrder->setText("AV:PEKSHA/+");
        frmKeySetting->cmbKey->setCurrentText("CTRL+SHIFT+K");
        frmKeySetting->btAddClick();
        frmKeySetting->btOkClick();
        frmKeySetting->btCloseClick();
    });
    ASSERT_TRUE(DeskPart<QAction>("menuKey")->isEnabled());
    DeskPart<QAction>("menuKey")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(frmKeySetting->isVisible());

    // The console has to find the new key in the map without a restart or a second sign-in.
    Key(DeskPart<TConsoleEdit>("MemoAir"), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(DeskPart<TConsoleEdit>("MemoAir")->PlainText().contains("AV:PEKSHA/+"))
        << DeskPart<TConsoleEdit>("MemoAir")->PlainText().toStdString();
    EXPECT_TRUE(folder.Read("keymap.ini").contains("AV:PEKSHA/+"));
}
