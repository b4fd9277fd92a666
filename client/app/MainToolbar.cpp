/*
 * Lets the user customise the tool bar after a double click: an accepted dialog is applied to the
 * bar and the layout saved. A failed save is logged and shown, and the bar keeps its new look.
 */
#include "app/Main.h"
#include "app/ToolbarCustomize.h"
#include "app/ToolbarLayout.h"
#include "console/base/ClientFolder.h"
#include "console/base/IniFile.h"
#include "console/base/Log.h"
#include "console/ui/console/MessageBoxes.h"

#include <QToolBar>

void TfrmMain::toolbarMainDblClick() {
    auto* dialog = new TfrmToolbarCustomize(toolbarMain, this);
    // open() returns at once, so the dialog outlives this call and frees itself on closing.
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
