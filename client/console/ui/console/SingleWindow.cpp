/*
 * Dialog base whose every showing passes through setVisible, which first runs a stored one-time
 * builder, so that contents can be made late.
 */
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

void TSingleWindow::MakeContentsWhenShown(std::function<void()> make) {
    makeContents = std::move(make);
}

void TSingleWindow::MakeContents() {
    if (!makeContents) return;
    // The builder is moved out before it runs, so a nested MakeContents finds nothing to do and
    // returns.
    const std::function<void()> make = std::move(makeContents);
    makeContents = nullptr;
    make();
}

void TSingleWindow::setVisible(bool visible) {
    // Made before the window is shown, so that they are shown with it.
    if (visible) MakeContents();
    QDialog::setVisible(visible);
}
