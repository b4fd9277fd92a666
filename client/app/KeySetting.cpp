/*
 * Edits the key map in a grid and writes it back on request. Rows are filled from a copy of
 * KeyMap, and each remembers the index of its entry in that copy. Adding, updating and deleting
 * touch only the grid; saving turns the rows into KeyMap first and then writes the file. Rows
 * still showing their original texts hand their old entry back whole, while changed or added rows
 * are worked out from their texts alone.
 */
#include "app/KeySetting.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/base/Utf8Text.h"
#include "console/settings/GlobalSetting.h"
#include "console/settings/KeyMapRows.h"
#include "console/ui/console/MessageBoxes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmKeySetting* frmKeySetting = nullptr;

namespace {

constexpr qint64 kMaxKeyListBytes = 64 * 1024;
// On a row's command cell: the index in keptEntries of the key map entry the row was filled from.
constexpr int kKeptEntryRole = Qt::UserRole;

QPushButton* FlatButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QPushButton(Text(caption), parent);
    button->setObjectName(name);
    button->setFlat(true);
    return button;
}

// The key list: the client folder's own when it has one, else the one installed beside the program.
QString FindKeyList() {
    const QString own = ClientPath("keys.dat");
    if (QFileInfo::exists(own)) return own;
    const QString installed = QCoreApplication::applicationDirPath() + "/keys.dat";
    if (QFileInfo::exists(installed)) return installed;
    // Neither file exists: the client folder's path is returned so that the open error names the
    // place where a list is expected.
    return own;
}

}  // namespace

TfrmKeySetting::TfrmKeySetting(QWidget* parent) : TSingleWindow("frmKeySetting", "快捷键设定", parent) {
    edOrder = new QLineEdit(this);
    edOrder->setObjectName("edOrder");
    // Commands are typed in capitals.
    connect(edOrder, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = edOrder->cursorPosition();
        edOrder->setText(text.toUpper());
        // setText moves the cursor to the end, which would disturb typing in the middle of a
        // command. It does not emit textEdited, so this handler is not entered again.
        edOrder->setCursorPosition(at);
    });
    cmbKey = new QComboBox(this);
    cmbKey->setObjectName("cmbKey");
    cmbKey->setMinimumWidth(170);
    cmbKey->installEventFilter(this);

    sgKeyMap = new QTableWidget(0, 2, this);
    sgKeyMap->setObjectName("sgKeyMap");
    sgKeyMap->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgKeyMap->setSelectionMode(QAbstractItemView::SingleSelection);
    sgKeyMap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgKeyMap->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sgKeyMap->verticalHeader()->hide();
    connect(sgKeyMap, &QTableWidget::cellDoubleClicked, this, [this] { sgKeyMapDblClick(); });

    btAdd = FlatButton(this, "btAdd", "添加");
    btDel = FlatButton(this, "btDel", "删除");
    btDel->setEnabled(false);
    btUpdate = FlatButton(this, "btUpdate", "更新");
    btOk = FlatButton(this, "btOk", "保存");
    btClose = FlatButton(this, "btClose", "退出");
    connect(btAdd, &QPushButton::clicked, this, [this] { btAddClick(); });
    connect(btDel, &QPushButton::clicked, this, [this] { btDelClick(); });
    connect(btUpdate, &QPushButton::clicked, this, [this] { btUpdateClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(Text("指令："), this), 0, 0);
    fields->addWidget(edOrder, 0, 1);
    fields->addWidget(new QLabel(Text("快捷键："), this), 1, 0);
    fields->addWidget(cmbKey, 1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btAdd, btDel, btUpdate, btOk, btClose}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(sgKeyMap, 1);
    layout->addLayout(buttons);
    resize(400, 420);

    // Comes last because it fills the key box and the grid and sets the state of btDel, all of
    // which must exist by then.
    FormCreate();
}

void TfrmKeySetting::FormCreate() {
    LoadKeyList();
    sgKeyMap->setHorizontalHeaderLabels({Text("自动输入指令"), Text("快捷键")});
    sgKeyMap->setColumnWidth(0, 170);
    sgKeyMap->setColumnWidth(1, 170);
    // The copy is taken before the rows are added, since each row stores an index into it.
    keptEntries = KeyMap;
    for (qsizetype i = 0; i < keptEntries.size(); ++i)
        AddRow(GbkToQString(keptEntries[i].Function), GbkToQString(keptEntries[i].Caption), int(i));
    btDel->setEnabled(sgKeyMap->rowCount() > 0);
}

// Runs during construction, so a failure is only noted here and told by showEvent. The window
// still works then, with no keys to pick from in the box.
void TfrmKeySetting::LoadKeyList() {
    keyListPath = FindKeyList();
    QFile file(keyListPath);
    if (!file.open(QIODevice::ReadOnly)) {
        keyListError = Text("无法打开快捷键列表 %1：%2").arg(keyListPath, file.errorString());
        keyListPath.clear();
        return;
    }
    // The list is a short installation file: anything beyond the bound is not a key list.
    const QByteArray text = file.read(kMaxKeyListBytes);
    for (const QByteArray& key : ParseKeyList(text)) cmbKey->addItem(GbkToQString(key));
}

void TfrmKeySetting::showEvent(QShowEvent* event) {
    TSingleWindow::showEvent(event);
    if (keyListError.isEmpty()) return;
    const QString error = keyListError;
    // Cleared before the box opens, because a modal box runs the event loop and another show event
    // in that time would tell the error again.
    keyListError.clear();
    ShowMessageBox(this, QMessageBox::Critical, Text("错误"), error);
}

void TfrmKeySetting::AddRow(const QString& function, const QString& caption, int keptEntry) {
    const int row = sgKeyMap->rowCount();
    sgKeyMap->insertRow(row);
    auto* command = new QTableWidgetItem(function);
    // A row added by the agent gets no index at all; KeptEntry sees an invalid value there and
    // returns nothing.
    if (keptEntry >= 0) command->setData(kKeptEntryRole, keptEntry);
    sgKeyMap->setItem(row, 0, command);
    sgKeyMap->setItem(row, 1, new QTableWidgetItem(caption));
}

// The index travels with the cell, not with the row number: if row 0 of three is deleted, the row
// filled from entry 2 now stands at row 1 and still finds entry 2. Both texts must match the
// entry, so an edited row returns nothing, and one edited back to its old texts counts as
// untouched again.
std::optional<KEYMAPING> TfrmKeySetting::KeptEntry(int row) const {
    const QVariant index = sgKeyMap->item(row, 0)->data(kKeptEntryRole);
    if (!index.isValid() || index.toInt() < 0 || index.toInt() >= keptEntries.size()) return std::nullopt;
    const KEYMAPING& entry = keptEntries[index.toInt()];
    if (sgKeyMap->item(row, 0)->text() != GbkToQString(entry.Function) ||
        sgKeyMap->item(row, 1)->text() != GbkToQString(entry.Caption))
        return std::nullopt;
    return entry;
}

bool TfrmKeySetting::eventFilter(QObject* watched, QEvent* event) {
    // While the box is editable it has an inner line edit that receives the typing, so keys are
    // watched on both objects.
    const bool inKeyBox = watched == cmbKey || (cmbKey->lineEdit() && watched == cmbKey->lineEdit());
    if (inKeyBox && event->type() == QEvent::KeyPress && cmbKey->isEditable()) {
        // The edit box goes away with the editable mode: not while it is handling this key.
        QMetaObject::invokeMethod(
            this, [this] { cmbKeyKeyDown(); }, Qt::QueuedConnection);
        // The key itself is swallowed: it only ends the editable mode and enters no text.
        return true;
    }
    return TSingleWindow::eventFilter(watched, event);
}

void TfrmKeySetting::sgKeyMapDblClick() {
    const int row = sgKeyMap->currentRow();
    if (row < 0) return;
    edOrder->setText(sgKeyMap->item(row, 0)->text());
    // The editable mode lets the box show the row's caption even if the key list does not contain
    // it. The line edit is created by this call, so the filter has to be installed after it.
    cmbKey->setEditable(true);
    cmbKey->lineEdit()->installEventFilter(this);
    cmbKey->setEditText(sgKeyMap->item(row, 1)->text());
}

void TfrmKeySetting::cmbKeyKeyDown() {
    // Without the line edit, the box shows its selected list item again instead of the caption put
    // there by the double click.
    if (cmbKey->isEditable()) cmbKey->setEditable(false);
}

void TfrmKeySetting::btAddClick() {
    const QString key = cmbKey->currentText();
    const QString order = edOrder->text();
    if (key.trimmed().isEmpty() || order.trimmed().isEmpty()) return;
    for (int row = 0; row < sgKeyMap->rowCount(); ++row) {
        // Only the key must be unique, and case does not count: "CTRL+A" is refused when a row
        // already has "Ctrl+A". The same command may sit on several keys.
        if (sgKeyMap->item(row, 1)->text().compare(key, Qt::CaseInsensitive) == 0) {
            ShowMessageBox(this, QMessageBox::Critical, Text("错误"), Text("快捷键已经定义!"));
            return;
        }
    }
    AddRow(order, key);
    btDel->setEnabled(true);
}

void TfrmKeySetting::btUpdateClick() {
    const int row = sgKeyMap->currentRow();
    if (row < 0) return;
    // The stored index stays on the cell; KeptEntry compares the texts and so stops using the old
    // entry once they differ.
    sgKeyMap->item(row, 0)->setText(edOrder->text());
    sgKeyMap->item(row, 1)->setText(cmbKey->currentText());
}

void TfrmKeySetting::btDelClick() {
    const int row = sgKeyMap->currentRow();
    if (row < 0) return;
    sgKeyMap->removeRow(row);
    btDel->setEnabled(sgKeyMap->rowCount() > 0);
}

bool TfrmKeySetting::UpdateKeMap(QString* error) {
    // A row the agent left as it was filled keeps its entry whole: code, modifiers and command bytes.
    QList<TKeyMapRow> rows;
    for (int row = 0; row < sgKeyMap->rowCount(); ++row)
        rows.append({QStringToGbk(sgKeyMap->item(row, 0)->text()),
                     QStringToGbk(sgKeyMap->item(row, 1)->text()), KeptEntry(row)});
    // rows is complete before KeyMap is passed in, and the kept entries are copies, so replacing
    // the map cannot disturb its own input.
    if (!KeyMapFromRows(rows, KeyMap, error)) return false;
    // Every row now shows an entry of the map, kept as it is until the agent changes the row.
    keptEntries = KeyMap;
    // The indexes must be renewed with the copy. After row 0 of three was deleted, the remaining
    // rows carry 1 and 2, but their entries in the new copy are 0 and 1.
    for (int row = 0; row < sgKeyMap->rowCount(); ++row) sgKeyMap->item(row, 0)->setData(kKeptEntryRole, row);
    return true;
}

void TfrmKeySetting::btOkClick() {
    QString error;
    // An invalid key stops here, so the file is not written and the grid keeps the rows for
    // correction.
    if (!UpdateKeMap(&error)) {
        ShowMessageBox(this, QMessageBox::Critical, Text("错误"), error);
        return;
    }
    try {
        SaveKeyMap("keymap.ini");
    } catch (const TIniWriteError& e) {
        // The console already uses the new map; only the file for the next start could not be written.
        ShowMessageBox(this, QMessageBox::Critical, Text("错误"),
                       Text("快捷键已生效，但无法保存到文件：%1").arg(QString::fromLocal8Bit(e.what())));
    }
}

void TfrmKeySetting::btCloseClick() {
    close();
}
