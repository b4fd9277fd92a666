/*
 * Replays a list of recorded key events as Qt key events posted to the focused widget. Play stores
 * the list and queues PlayNext, which posts one event and queues itself again until the list is
 * used up; Finish then resets the state and calls the callback. The modifiers held so far are
 * tracked from the records themselves, not from the real keyboard.
 */
#include "console/ui/console/FocusKeystrokePlayer.h"

#include "console/base/KeyboardLayout.h"
#include "console/base/WindowsKeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

Qt::KeyboardModifier ModifierOf(uint32_t key) {
    switch (key) {
        case 16:
            return Qt::ShiftModifier;
        case 17:
            return Qt::ControlModifier;
        case 18:
            return Qt::AltModifier;
        default:
            return Qt::NoModifier;
    }
}

int QtKeyOf(uint32_t key, char typed) {
    // A typed character names its key the way Qt does for it: Shift+1 arrives as "!".
    if (typed >= 0x20 && typed < 0x7F) return QChar::toUpper(static_cast<char32_t>(typed));
    return WindowsKeyToQtKey(static_cast<int>(key));
}

}  // namespace

TFocusKeystrokePlayer::TFocusKeystrokePlayer(QObject* parent) : QObject(parent) {}

// A playback cut short still calls its callback, so whatever that uses must be alive here.
TFocusKeystrokePlayer::~TFocusKeystrokePlayer() {
    if (playing) Finish();
}

// A refused call leaves a running playback untouched and never calls done. An accepted one returns
// before the first key is delivered.
bool TFocusKeystrokePlayer::Play(const TMessageList& list, std::function<void()> done) {
    if (playing || list.isEmpty() || !QApplication::focusWidget()) return false;
    events = list;
    index = 0;
    finished = std::move(done);
    modifiers = Qt::NoModifier;
    playing = true;
    QMetaObject::invokeMethod(this, &TFocusKeystrokePlayer::PlayNext, Qt::QueuedConnection);
    return true;
}

void TFocusKeystrokePlayer::PlayNext() {
    if (!playing) return;
    if (index >= events.size()) {
        Finish();
        return;
    }
    const TKeyEventRecord record = events[index++];
    const bool down = record.Message == kKeyDownMessage || record.Message == kSysKeyDownMessage;
    const Qt::KeyboardModifier modifier = ModifierOf(record.Key);
    // Added before a press is built and removed after a release is, so in Ctrl down, V down, V up,
    // Ctrl up all four events carry Control.
    if (down) modifiers |= modifier;

    char typed = 0;
    // With Ctrl or Alt held the event has no text, so a shortcut does not also type its letter.
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        typed = VirtualKeyToChar(static_cast<uint8_t>(record.Key), modifiers.testFlag(Qt::ShiftModifier));
    const QString text = typed ? QString(QChar(typed)) : QString();
    // Looked up for each event, so the keys follow the focus when an earlier key moves it.
    if (QWidget* target = QApplication::focusWidget()) {
        auto* event = new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, QtKeyOf(record.Key, typed),
                                    modifiers, record.ScanCode, record.Key, 0, text);
        event->setTimestamp(record.Time);
        QCoreApplication::postEvent(target, event);
    }
    if (!down) modifiers &= ~Qt::KeyboardModifiers(modifier);
    // Queued behind the posted key event, so each key is handled before the next one is played.
    QMetaObject::invokeMethod(this, &TFocusKeystrokePlayer::PlayNext, Qt::QueuedConnection);
}

void TFocusKeystrokePlayer::Finish() {
    playing = false;
    events.clear();
    // Moved out after the state is reset, so the callback can start the next playback with Play.
    auto done = std::move(finished);
    finished = nullptr;
    if (done) done();
}
