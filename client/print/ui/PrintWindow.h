#pragma once

#include "console/ui/console/SingleWindow.h"
#include "print/PrintDesk.h"

#include <functional>

// Base of the print windows: what their forms need from the desk (the session, message boxes, the main
// window's active tab, the printer the settings choose, the log).
class TPrintWindow : public TSingleWindow, protected IPrintDesk {
    Q_OBJECT
public:
    TPrintWindow(const char* instanceName, const char* utf8Caption, QWidget* parent = nullptr);

    // Set by the start-up block: the agent's session (null while there is none), the main window reloads
    // its active tab; the settings dialog.
    std::function<TClientSession*()> CurrentSession;
    std::function<void()> ReloadActiveTab;
    std::function<void()> OpenSettings;
    // Set by the start-up block: a short notice to the agent (the main window's status bar).
    std::function<void(const QString&)> ShowNotice;

protected:
    TClientSession* Session() override;
    void Message(const QByteArray& text, const QByteArray& caption) override;
    bool Ask(const QByteArray& text, const QByteArray& caption) override;
    void RefreshActiveTab() override;
    // The PDF file PRINT_PDF_FILE names (a bare name in the client folder), else the default printer.
    std::shared_ptr<IPrintCanvas> NewCanvas() override;
    void Log(const QByteArray& text) override;
    // Logs where the job went and shows it as a notice.
    void ShowPrintedTo(const QString& destination) override;
    // Brings the widgets up to date before a box shows the agent a step's outcome.
    virtual void ShowState() {}
    IPrintDesk& Desk() { return *this; }
};
