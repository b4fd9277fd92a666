/*
 * Carries out the desk requests of the print forms with message boxes, callbacks, the log and a
 * canvas. The callbacks are optional: an empty one is skipped, and Session then answers null.
 * Message and Ask let the derived window refresh its widgets before the box opens.
 */
#include "print/ui/PrintWindow.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/MessageBoxes.h"
#include "print/ui/QtPrintCanvas.h"

#include <QDir>

TPrintWindow::TPrintWindow(const char* instanceName, const char* utf8Caption, QWidget* parent)
    : TSingleWindow(instanceName, utf8Caption, parent) {}

TClientSession* TPrintWindow::Session() {
    return CurrentSession ? CurrentSession() : nullptr;
}

void TPrintWindow::Message(const QByteArray& text, const QByteArray& caption) {
    ShowState();
    ShowMessageBox(this, QMessageBox::Information, GbkToQString(caption), GbkToQString(text));
}

bool TPrintWindow::Ask(const QByteArray& text, const QByteArray& caption) {
    ShowState();
    return ShowMessageBox(this, QMessageBox::Question, GbkToQString(caption), GbkToQString(text),
                          QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TPrintWindow::RefreshActiveTab() {
    if (ReloadActiveTab) ReloadActiveTab();
}

std::shared_ptr<IPrintCanvas> TPrintWindow::NewCanvas() {
    QString pdf = GbkToQString(Setting.PRINT_PDF_FILE);
    // Only a relative name is moved to the client folder; an absolute path stays, and an empty one
    // stays empty so that the canvas picks the default printer.
    if (!pdf.isEmpty() && QDir::isRelativePath(pdf)) pdf = ClientPath(pdf);
    return std::make_shared<TQtPrintCanvas>(pdf);
}

void TPrintWindow::ShowPrintedTo(const QString& destination) {
    // A job to PDF names its file by its full path; a printer has a plain name.
    const QString text = QDir::isAbsolutePath(destination)
                             ? QString::fromUtf8("已打印到文件 %1").arg(QDir::toNativeSeparators(destination))
                             : QString::fromUtf8("已送打印机 %1").arg(destination);
    // The log takes GBK, the notice takes the QString as it is.
    Log(QStringToGbk(text));
    if (ShowNotice) ShowNotice(text);
}

void TPrintWindow::Log(const QByteArray& text) {
    if (MainLog) MainLog->WriteLine(text);
}
