#include "ClientFolder.h"
#include "IniFile.h"
#include "Log.h"
#include "Main.h"
#include "MessageBoxes.h"
#include "ToolbarCustomize.h"
#include "ToolbarLayout.h"

#include <QToolBar>

void TfrmMain::toolbarMainDblClick() {
    auto* dialog = new TfrmToolbarCustomize(toolbarMain, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        dialog->Apply();
        // Kept at once: the next sign-in restores the bar from the file.
        try {
            SaveToolbarLayout(toolbarMain, ClientPath(kToolbarLayoutFile));
        } catch (const TIniWriteError& e) {
            if (MainLog) MainLog->WriteLine(e.what());
            ShowMessageBox(this, QMessageBox::Critical, QString::fromUtf8("错误"),
                           QString::fromLocal8Bit(e.what()));
        }
    });
    dialog->open();
}
