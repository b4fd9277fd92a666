#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QAction;
class QEvent;
class QKeyEvent;
class TCmdHistory;
class TConsoleEdit;
class TConsoleRenderer;

// What the console input reaches of the signed-in session. Without a renderer no session is signed in and
// the console's own keys, links and double clicks do nothing beyond plain editing.
struct TConsoleInputSession {
    TConsoleRenderer* Renderer = nullptr;
    TCmdHistory* History = nullptr;
    std::function<QByteArray()> Airline;  // the working PNR's airline; empty while none is known
    std::function<bool()> PidLock;
    std::function<QByteArray()> Scheme;  // "http://" or "https://"
    std::function<void(const QByteArray& command)> RunCommand;
    // Shows the address in the temporary tab.
    std::function<void(const QString& address)> OpenInTempTab;
};

// The edit commands whose enable state follows the console; any may be null.
struct TConsoleEditActions {
    QAction* menuCopy = nullptr;
    QAction* menuCut = nullptr;
    QAction* menuDel = nullptr;
    QAction* pmenuCopy = nullptr;
    QAction* pmenuCut = nullptr;
    QAction* pmenuDel = nullptr;
    QAction* menuUndo = nullptr;
    QAction* menuRedo = nullptr;
};

// The console's input side: Enter and F12 send the command line at the caret (copied down to the end when
// the caret stands in older text), Esc starts a fresh prompt, Ctrl+Up and Ctrl+Down walk the command
// history, Insert switches overwrite typing, the key map inserts its texts, links run, open or show their
// targets, hovering a link shows its hint and a double click runs the command of a line again. It works on
// the command typed while the session was busy and the typing mode, which its owner hands it. It belongs
// to the console and lives as long as it unless its owner frees it first, as it must when those two go
// before the console.
class TConsoleInput : public QObject {
    Q_OBJECT

public:
    // pendingCommand: the command typed while the session was busy, run when it is idle; insertMode: the
    // console's typing mode (1 insert, 2 overwrite). Both outlive the input.
    TConsoleInput(TConsoleEdit* console, QByteArray& pendingCommand, int& insertMode);

    void SetSession(const TConsoleInputSession& session) { this->session = session; }
    void SetEditActions(const TConsoleEditActions& actions) { this->actions = actions; }
    // Opens http and https addresses; the desktop's browser unless replaced.
    void SetUrlOpener(std::function<void(const QUrl&)> opener) { urlOpener = std::move(opener); }

    void MemoAirKeyDown(QKeyEvent* event);
    // True when the key press was taken here and the editor must not see it.
    bool MemoAirKeyPress(QKeyEvent* event);
    void MemoAirKeyUp(QKeyEvent* event);
    void MemoAirJump(quint64 tag, int style);
    void MemoAirRVMouseMove(quint64 tag, int style);
    // True when a command ran, so the editor's own word selection is not wanted.
    bool MemoAirDblClick();
    void MemoAirSelect();
    void MemoAirChange();

signals:
    void InsertModeChanged(int mode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyKeyMap(int key, bool ctrl, bool shift);
    void WalkHistory(bool forward);
    // Moves the caret to the end when it is elsewhere and copies the command down there.
    void CopyDown(const QByteArray& command, const QByteArray& lineEnd);
    void RunPendingCommand();

    QByteArray& PendingCommand;
    int& InsertMode;
    TConsoleEdit* console;
    TConsoleInputSession session;
    TConsoleEditActions actions;
    std::function<void(const QUrl&)> urlOpener;
};
