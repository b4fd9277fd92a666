#pragma once

#include <QDialog>

// Base of the program's single-instance windows: each one carries its instance name as object name
// ("frmLogin") and its caption from creation on.
class TSingleWindow : public QDialog {
    Q_OBJECT
public:
    TSingleWindow(const char* instanceName, const char* utf8Caption, QWidget* parent = nullptr);

    // Shows the window, brought back when minimised, above the others; activate also gives it the focus
    // (a notice must not take the keyboard from the agent).
    void ShowInFront(bool activate = true);
};
