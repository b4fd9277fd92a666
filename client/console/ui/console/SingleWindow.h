#pragma once

#include <QDialog>

#include <functional>

// Base of the program's single-instance windows: each one carries its instance name as object name
// ("frmLogin") and its caption from creation on.
class TSingleWindow : public QDialog {
    Q_OBJECT
public:
    TSingleWindow(const char* instanceName, const char* utf8Caption, QWidget* parent = nullptr);

    // Shows the window, brought back when minimised, above the others; activate also gives it the focus
    // (a notice must not take the keyboard from the agent).
    void ShowInFront(bool activate = true);

    // Makes the window's contents if they wait for the window's first showing and are not made yet.
    // Showing the window makes them; so must any step that reads them before.
    void MakeContents();
    void setVisible(bool visible) override;

protected:
    // The window is made at start-up; its heavy contents, what make makes, wait until it is first shown.
    void MakeContentsWhenShown(std::function<void()> make);

private:
    std::function<void()> makeContents;
};
