#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class IPrintCanvas;
class TClientSession;

// What a print form needs from the window around it. Texts are GBK.
class IPrintDesk {
public:
    virtual ~IPrintDesk() = default;
    // The signed-in session, or null.
    virtual TClientSession* Session() = 0;
    virtual void Message(const QByteArray& text, const QByteArray& caption) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Ask(const QByteArray& text, const QByteArray& caption) = 0;
    // The main window reloads its active browser tab.
    virtual void RefreshActiveTab() = 0;
    // A canvas on the chosen printer for one document; throws TPrintError when there is none.
    virtual std::shared_ptr<IPrintCanvas> NewCanvas() = 0;
    virtual void Log(const QByteArray& text) = 0;
    // Tells the agent where a printed job went: the printer's name or the PDF file's path (a canvas's
    // Destination).
    virtual void ShowPrintedTo(const QString& destination) = 0;
};
