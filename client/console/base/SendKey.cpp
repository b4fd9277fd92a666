/*
 * Translates a key string into key events and hands them to the registered player. BuildKeystrokes
 * finishes the whole list before anything is played, so an error late in the string plays nothing.
 * QueueKeystrokes, SetKeystrokePlayer and the finished callback share one TSenderState without a
 * lock and therefore belong on one thread.
 */
#include "console/base/SendKey.h"

#include "console/base/KeyDefs.h"
#include "console/base/KeyboardLayout.h"

#include <QElapsedTimer>

namespace {

constexpr uint8_t kShiftKey = 16;
constexpr uint8_t kCtrlKey = 17;
constexpr uint8_t kAltKey = 18;
constexpr qsizetype kMaxKeyNameLength = 7;

struct TSenderState {
    IKeystrokePlayer* Player = nullptr;
    bool Playing = false;
    // Tells a finished report of an earlier playback from the current one.
    uint64_t Playback = 0;
};

TSenderState& State() {
    static TSenderState state;
    return state;
}

uint32_t TickCount() {
    QElapsedTimer timer;
    timer.start();
    // Keeps the low 32 bits, so the value wraps about every 49.7 days.
    return static_cast<uint32_t>(timer.msecsSinceReference());
}

// Alt together with these keys makes system key events.
bool InAltSystemKeys(uint8_t key) {
    return key == kAltKey || (key >= 65 && key <= 90) || (key >= 112 && key <= 123);
}

// The modifier prefixes are pending for one key and belong to one key string, so a string that fails
// half-way leaves nothing behind for the next one.
class TKeystrokeBuilder {
public:
    TMessageList Events;
    bool Alt = false;
    bool Ctrl = false;
    bool Shift = false;

    // Modifiers go down before the key and up after it, in reverse order: Alt, Ctrl, Shift, key,
    // then Shift, Ctrl, Alt.
    void QueueKey(uint8_t key, bool needsShift) {
        if (Alt) Event(kAltKey, true);
        if (Ctrl) Event(kCtrlKey, true);
        // A character's own Shift is left out under Ctrl, where it would change the command.
        const bool withShift = (needsShift && !Ctrl) || Shift;
        if (withShift) Event(kShiftKey, true);
        Event(key, true);
        Event(key, false);
        if (withShift) Event(kShiftKey, false);
        Shift = false;
        if (Ctrl) {
            Event(kCtrlKey, false);
            Ctrl = false;
        }
        // The flag is cleared only after the release is queued, because Event reads it to choose
        // the message.
        if (Alt) {
            Event(kAltKey, false);
            Alt = false;
        }
    }

private:
    void Event(uint8_t key, bool down) {
        // With Alt alone and key 65 the four events carry messages 260, 260, 261 and 261; with
        // Ctrl added the key itself gets 256 and 257.
        const bool system = Alt && !Ctrl && InAltSystemKeys(key);
        TKeyEventRecord record;
        record.Message = system ? (down ? kSysKeyDownMessage : kSysKeyUpMessage)
                                : (down ? kKeyDownMessage : kKeyUpMessage);
        record.Key = key;
        record.ScanCode = VirtualKeyScanCode(key);
        record.Time = TickCount();
        Events.append(record);
    }
};

}  // namespace

// Prefixes add up until a key uses them, and one at the end of the string yields no event, so "@"
// alone gives an empty list.
TMessageList BuildKeystrokes(const QByteArray& keys) {
    TKeystrokeBuilder builder;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const char c = keys[i];
        if (c == '@') {
            builder.Alt = true;
        } else if (c == '^') {
            builder.Ctrl = true;
        } else if (c == '~') {
            builder.Shift = true;
        } else if (c == '{') {
            const qsizetype close = keys.indexOf('}', i + 1);
            if (close < 0 || close - i - 1 > kMaxKeyNameLength) throw ESKInvalidToken("No   closing   brace");
            uint8_t code = 0;
            if (!FindKeyDef(keys.mid(i + 1, close - i - 1), code)) throw ESKInvalidToken("Invalid   token");
            builder.QueueKey(code, false);
            // Continues behind the closing brace after the loop's own increment.
            i = close;
        } else {
            uint8_t key = 0;
            bool needsShift = false;
            if (!CharToVirtualKey(c, key, needsShift)) throw ESendKeyError("No key types this character");
            builder.QueueKey(key, needsShift);
        }
    }
    return builder.Events;
}

void SetKeystrokePlayer(IKeystrokePlayer* player) {
    TSenderState& state = State();
    state.Player = player;
    state.Playing = false;
    // A new number makes a late finished call from the previous player count for nothing.
    ++state.Playback;
}

bool KeystrokesPlaying() {
    return State().Playing;
}

int QueueKeystrokes(const QByteArray& keys) {
    TSenderState& state = State();
    // The handlers run from specific to general; std::exception placed first would turn every
    // result into SendKeyFailed.
    try {
        if (state.Playing) throw ESKAlreadyPlaying("Already playing");
        const TMessageList events = BuildKeystrokes(keys);
        if (events.isEmpty()) throw ESendKeyError("No keys to play");
        if (!state.Player) throw ESKSetHookError();
        const uint64_t playback = ++state.Playback;
        // Set before Play, since a player may call finished before Play returns; setting it
        // afterwards would leave Playing stuck at true.
        state.Playing = true;
        const bool started = state.Player->Play(events, [playback] {
            if (State().Playback == playback) State().Playing = false;
        });
        if (!started) {
            // Play may have led to a change of player, whose state must not be touched here.
            if (state.Playback == playback) state.Playing = false;
            throw ESKSetHookError();
        }
        return SendKeyStarted;
    } catch (const ESKAlreadyPlaying&) {
        return SendKeyAlreadyPlaying;
    } catch (const ESKSetHookError&) {
        return SendKeySetHookFailed;
    } catch (const ESKInvalidToken&) {
        return SendKeyInvalidToken;
    } catch (const std::exception&) {
        return SendKeyFailed;
    }
}
