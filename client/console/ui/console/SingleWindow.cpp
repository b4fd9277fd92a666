#include "console/ui/console/SingleWindow.h"

TSingleWindow::TSingleWindow(const char* instanceName, const char* utf8Caption, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QString::fromLatin1(instanceName));
    setWindowTitle(QString::fromUtf8(utf8Caption));
}

void TSingleWindow::ShowInFront(bool activate) {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    if (activate) activateWindow();
}
