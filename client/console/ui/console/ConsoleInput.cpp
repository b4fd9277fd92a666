#include "console/ui/console/ConsoleInput.h"

#include "console/base/CmdHistory.h"
#include "console/base/ConsoleStyle.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/base/WindowsKeyCodes.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/ConsoleEdit.h"

#include <QAction>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <exception>
#include <utility>

namespace {

// Windows virtual key codes, as returned by QtKeyToWindowsKey and compared with the codes in
// KeyMap.
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;
constexpr int kLeftKey = 37;
constexpr int kUpKey = 38;
constexpr int kRightKey = 39;
constexpr int kDownKey = 40;
constexpr int kInsertKey = 45;
constexpr int kF1Key = 112;
constexpr int kF12Key = 123;

constexpr int kJumpStyle = ConsoleStyle::Jump;
constexpr int kHintStyle = ConsoleStyle::Hint;

// The two values that releasing Insert switches InsertMode between.
constexpr int kInsertTyping = 1;
constexpr int kOverwriteTyping = 2;

// Commands and pages come from the session's callbacks; nothing they throw may leave an event handler.
template <typename Function>
void Guarded(Function&& function) {
    try {
        function();
    } catch (const std::exception& e) {
        if (MainLog) MainLog->WriteLine(QByteArray("console input: ") + e.what());
    } catch (...) {
        if (MainLog) MainLog->WriteLine("console input: unknown error");
    }
}

bool IsOwnText(const TConsoleItem& item) {
    return item.Style == ConsoleStyle::Command && item.LinkTag == 0;
}

// The text a key map entry puts into the console: the two airline forms take the working PNR's airline.
QByteArray KeyMapText(const QByteArray& function, const QByteArray& airline) {
    static const TRegex foid("(?i)^\\s*SSR\\s+FOID");
    static const TRegex osi("(?i)^\\s*OSI\\s+\\w{2}\\s*(.*)");
    // With airline XX, "SSR FOID" becomes "SSR FOID XX HK/NI". Without an airline only a blank
    // follows, ready for the agent to type on.
    if (foid.Test(function)) return airline.isEmpty() ? function + " " : function + " " + airline + " HK/NI";
    TRegexMatch match;
    // The two characters behind OSI are replaced and the rest is kept: with airline XX, "OSI YY
    // CTCT" becomes "OSI XX CTCT". Without an airline the entry shrinks to "OSI ".
    if (osi.Match(function, match))
        return airline.isEmpty() ? "OSI " : "OSI " + airline + " " + match.Group(1);
    return function;
}

// A key press that types one printable single-byte character, the only kind that overwrites.
bool TypesSingleByte(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl with Alt is not refused, because AltGr arrives that way on Windows and types ordinary
    // characters.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QString text = event->text();
    return text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F;
}

}  // namespace

// The console becomes the parent and so deletes this object along with itself.
TConsoleInput::TConsoleInput(TConsoleEdit* console, QByteArray& pendingCommand, int& insertMode)
    : QObject(console),
      PendingCommand(pendingCommand),
      InsertMode(insertMode),
      console(console),
      urlOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    console->installEventFilter(this);
    // A scroll area gets its mouse events through the viewport and its keys itself, so both need
    // the filter.
    console->viewport()->installEventFilter(this);
    connect(console, &TConsoleEdit::LinkClicked, this, &TConsoleInput::MemoAirJump);
    connect(console, &TConsoleEdit::LinkHovered, this, &TConsoleInput::MemoAirRVMouseMove);
    connect(console, &TConsoleEdit::SelectionChanged, this, &TConsoleInput::MemoAirSelect);
    connect(console, &TConsoleEdit::TextChanged, this, &TConsoleInput::MemoAirChange);
    // Undo and redo change what can be undone without always changing the text afterwards.
    connect(console, &TConsoleEdit::UndoAvailable, this, &TConsoleInput::MemoAirChange);
    connect(console, &TConsoleEdit::RedoAvailable, this, &TConsoleInput::MemoAirChange);
}

bool TConsoleInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == console && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Captures the command line before the console acts on the key, as Enter would break the
        // line and move the caret.
        MemoAirKeyDown(key);
        // True keeps the key from the console, which would otherwise insert the character a second
        // time.
        return MemoAirKeyPress(key);
    }
    if (watched == console && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats its press, but it goes up only once.
        if (!key->isAutoRepeat()) MemoAirKeyUp(key);
        return false;
    }
    // A double click that ran a command goes no further, so it does not select a word as well.
    if (watched == console->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        return MemoAirDblClick();
    return QObject::eventFilter(watched, event);
}

void TConsoleInput::MemoAirKeyDown(QKeyEvent* event) {
    if (!session.Renderer) return;
    const int key = QtKeyToWindowsKey(event->key(), event->modifiers());
    if (key == kEnterKey || key == kF12Key) PendingCommand = session.Renderer->GetCommandLine();
}

bool TConsoleInput::MemoAirKeyPress(QKeyEvent* event) {
    if (InsertMode != kOverwriteTyping || console->IsReadOnly() || !TypesSingleByte(event)) return false;
    // Overwriting replaces the agent's own next character on this line; at the line end, next to protected
    // text or over a selection the character is simply inserted.
    return console->OverwriteAtCaret(QStringToGbk(event->text()));
}

void TConsoleInput::MemoAirKeyUp(QKeyEvent* event) {
    const int key = QtKeyToWindowsKey(event->key(), event->modifiers());
    // Handled ahead of the Renderer check, so the typing mode can be switched without a session.
    if (key == kInsertKey) {
        InsertMode = InsertMode == kOverwriteTyping ? kInsertTyping : kOverwriteTyping;
        emit InsertModeChanged(InsertMode);
        return;
    }
    if (!session.Renderer) return;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (key) {
        case kEnterKey:
            if (session.PidLock && session.PidLock()) return;
            // With the caret at the end the key itself has already broken the line and nothing is
            // copied; from further up, the command is repeated at the end with its own line break.
            CopyDown(PendingCommand, "\r\n");
            RunPendingCommand();
            return;
        case kF12Key:
            // The lock leaves F12 free: it is how a locked console still sends a command.
            CopyDown(PendingCommand, "");
            // By now CopyDown has put the caret at the end, even for an empty command. F12 types
            // nothing itself, so the line break is inserted separately.
            if (PendingCommand.isEmpty()) return;
            console->InsertAtCaret("\r\n");
            RunPendingCommand();
            return;
        case kEscapeKey:
            console->InsertAtCaret("\r\n>");
            return;
        case kUpKey:
        case kDownKey:
            if (ctrl) WalkHistory(key == kUpKey);
            return;
        // These keys are kept out of the key map, whatever entries it holds for them.
        case kLeftKey:
        case kRightKey:
        case kF1Key:
            return;
        default:
            ApplyKeyMap(key, ctrl, shift);
    }
}

// Ctrl and Shift have to match an entry exactly, as held when the key goes up. Each matching entry
// is inserted, in the order of KeyMap; key 0 stands for a key without a Windows code.
void TConsoleInput::ApplyKeyMap(int key, bool ctrl, bool shift) {
    if (key == 0) return;
    const QByteArray airline = session.Airline ? session.Airline() : QByteArray();
    for (const KEYMAPING& entry : KeyMap) {
        if ((entry.Ctrl != 0) != ctrl || (entry.Shift != 0) != shift || entry.Code != key) continue;
        console->InsertAtCaret(KeyMapText(entry.Function, airline));
    }
}

// Needs session.Renderer, which MemoAirKeyUp has checked. Up asks the history for Next, Down for
// Previous.
void TConsoleInput::WalkHistory(bool forward) {
    if (!session.History) return;
    const QByteArray command = forward ? session.History->Next() : session.History->Previous();
    // A reply keeps its text: on a reply or link the command goes to the end of the console instead.
    if (!IsOwnText(console->Item(console->CaretItem()))) session.Renderer->CaretToEnd();
    // Read again, because the caret may just have moved to the end. A lone ">" gets the command
    // behind it, other text of the agent's is replaced whole, so ">AB" becomes ">" and the
    // command, and elsewhere a new prompt is inserted too.
    const int index = console->CaretItem();
    const TConsoleItem item = console->Item(index);
    if (index < 0 || !IsOwnText(item)) {
        console->InsertAtCaret(">" + command);
    } else if (item.Text == ">") {
        console->InsertAtCaret(command);
    } else {
        console->ReplaceItem(index, ">" + command);
        session.Renderer->CaretToEnd();
    }
}

// Does nothing when the caret is already at the end. Callers have to make sure that
// session.Renderer is set.
void TConsoleInput::CopyDown(const QByteArray& command, const QByteArray& lineEnd) {
    if (session.Renderer->CaretAtEnd()) return;
    session.Renderer->CaretToEnd();
    console->InsertAtCaret(command + lineEnd);
}

void TConsoleInput::RunPendingCommand() {
    if (PendingCommand.isEmpty()) return;
    // Cleared before it runs: a command can pump events, and a key handled meanwhile starts afresh.
    const QByteArray command = std::exchange(PendingCommand, QByteArray());
    // A copy of the callback, so that it stays alive if the session's own is replaced while the
    // command runs.
    const auto run = session.RunCommand;
    if (run) Guarded([&] { run(command); });
}

void TConsoleInput::MemoAirJump(quint64 tag, int style) {
    if (style != kJumpStyle || !session.Renderer) return;
    const QByteArray target = session.Renderer->LinkTagText(tag);
    const QByteArray head = target.left(8).toLower();
    if (head.startsWith("http://") || head.startsWith("https://")) {
        const QUrl url(GbkToQString(target));
        const auto open = urlOpener;
        if (url.isValid() && open) Guarded([&] { open(url); });
        return;
    }
    if (head.startsWith("cmd://")) {
        const QByteArray command = target.mid(6);
        session.Renderer->CaretToEnd();
        console->InsertAtCaret(command + "\r\n");
        const auto run = session.RunCommand;
        if (run) Guarded([&] { run(command); });
        return;
    }
    if (!session.Scheme || !session.OpenInTempTab) return;
    // Any other target is a path on the configured host. Nothing is put between scheme and host,
    // so Scheme has to bring its own "://".
    const QByteArray address = session.Scheme() + Setting.DEFAULT_HOST + ":" +
                               QByteArray::number(Setting.DEFAULT_PORT) + "/" + target;
    const auto show = session.OpenInTempTab;
    Guarded([&] { show(GbkToQString(address)); });
}

void TConsoleInput::MemoAirRVMouseMove(quint64 tag, int style) {
    if (tag == 0) {
        QToolTip::hideText();
        console->setToolTip(QString());
        return;
    }
    if (!session.Renderer || (style != kJumpStyle && style != kHintStyle)) return;
    // A hint link carries its tip as the tag text itself, while for a jump link the Renderer is
    // asked for a separate one.
    const QByteArray hint =
        style == kHintStyle ? session.Renderer->LinkTagText(tag) : session.Renderer->LinkHint(tag);
    QToolTip::hideText();
    console->setToolTip(GbkToQString(hint));
}

bool TConsoleInput::MemoAirDblClick() {
    if (!session.Renderer) return false;
    const QByteArray text = console->Item(console->CaretItem()).Text;
    // Searching bytes is enough: ">" is 0x3E, below any second byte of a GBK character. For
    // ">ab>cd" the last prompt counts and "CD" is run.
    const qsizetype prompt = text.lastIndexOf('>');
    // Only a line with a command after its prompt runs; other double clicks just select a word.
    if (prompt < 0 || prompt + 1 == text.size()) return false;
    PendingCommand = GbkToUpper(text.mid(prompt + 1));
    CopyDown(PendingCommand, "\r\n");
    RunPendingCommand();
    return true;
}

void TConsoleInput::MemoAirSelect() {
    const bool selected = console->HasSelection();
    if (selected) {
        // The menu actions are only switched on here, while the pop-up ones below follow the
        // selection both ways.
        for (QAction* action : {actions.menuCopy, actions.menuCut, actions.menuDel})
            if (action) action->setEnabled(true);
    }
    for (QAction* action : {actions.pmenuCopy, actions.pmenuCut, actions.pmenuDel})
        if (action) action->setEnabled(selected);
}

// Asks the console for its present state instead of using a signal's argument, so one slot can
// serve the text, undo and redo signals.
void TConsoleInput::MemoAirChange() {
    if (actions.menuUndo) actions.menuUndo->setEnabled(console->CanUndo());
    if (actions.menuRedo) actions.menuRedo->setEnabled(console->CanRedo());
}
