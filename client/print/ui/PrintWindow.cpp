#include "PrintWindow.h"

#include "ClientFolder.h"
#include "Gbk.h"
#include "GlobalSetting.h"
#include "Log.h"
#include "MessageBoxes.h"
#include "QtPrintCanvas.h"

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
    if (!pdf.isEmpty() && QDir::isRelativePath(pdf)) pdf = ClientPath(pdf);
    return std::make_shared<TQtPrintCanvas>(pdf);
}

void TPrintWindow::Log(const QByteArray& text) {
    if (MainLog) MainLog->WriteLine(text);
}
