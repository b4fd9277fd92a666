#pragma once

#include "console/settings/GlobalSetting.h"
#include "console/ui/console/SingleWindow.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The hotkey editor: a working grid of command texts and key captions, turned into the console's key map
// and "keymap.ini" on "保存". The grid keeps unsaved edits between showings.
class TfrmKeySetting : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmKeySetting(QWidget* parent = nullptr);

    QLineEdit* edOrder = nullptr;
    QComboBox* cmbKey = nullptr;
    QTableWidget* sgKeyMap = nullptr;
    QPushButton *btAdd = nullptr, *btDel = nullptr, *btUpdate = nullptr, *btOk = nullptr, *btClose = nullptr;

    void sgKeyMapDblClick();
    void btAddClick();
    void btDelClick();
    void cmbKeyKeyDown();
    void btUpdateClick();
    void btOkClick();
    void btCloseClick();
    // The grid rows into KeyMap; false (KeyMap unchanged, error set) when a row's key is not valid.
    bool UpdateKeMap(QString* error = nullptr);

    // Where the key list was read from; empty when none was found.
    QString KeyListPath() const { return keyListPath; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void LoadKeyList();
    // keptEntry: the index in keptEntries the row is filled from, -1 for a row the agent added.
    void AddRow(const QString& function, const QString& caption, int keptEntry = -1);
    // The entry the row was filled from, while the row still shows it as it was.
    std::optional<KEYMAPING> KeptEntry(int row) const;

    QList<KEYMAPING> keptEntries;
    QString keyListPath;
    QString keyListError;  // told once, when the window is first shown
};

extern TfrmKeySetting* frmKeySetting;
