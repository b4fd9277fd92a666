#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <stdexcept>

// Keyboard event messages of a played key string.
constexpr uint32_t kKeyDownMessage = 256;
constexpr uint32_t kKeyUpMessage = 257;
constexpr uint32_t kSysKeyDownMessage = 260;  // keys pressed together with Alt alone
constexpr uint32_t kSysKeyUpMessage = 261;

// One keyboard event to play.
struct TKeyEventRecord {
    uint32_t Message = 0;
    uint32_t Key = 0;       // virtual-key code
    uint32_t ScanCode = 0;  // hardware scan code of that key
    uint32_t Time = 0;      // millisecond tick when the event was queued
    uint32_t Window = 0;

    bool operator==(const TKeyEventRecord&) const = default;
};

using TMessageList = QList<TKeyEventRecord>;

class ESendKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class ESKSetHookError : public ESendKeyError {
public:
    ESKSetHookError() : ESendKeyError("Couldn't   set   hook") {}
};
class ESKInvalidToken : public ESendKeyError {
public:
    using ESendKeyError::ESendKeyError;
};
class ESKAlreadyPlaying : public ESendKeyError {
public:
    using ESendKeyError::ESendKeyError;
};

// Results of QueueKeystrokes.
enum TSendKeyResult {
    SendKeyStarted = 0,
    SendKeySetHookFailed = 1,  // nothing can take the events
    SendKeyInvalidToken = 2,   // unknown key name, or a brace not closed within 7 characters
    SendKeyFailed = 3,         // any other error, including a string that yields no key event
    SendKeyAlreadyPlaying = 4,
};

// Turns a key string into its events. "@", "^" and "~" hold Alt, Ctrl and Shift for the next key only;
// "{NAME}" is a key of KeyDefTable; any other character is typed through the keyboard layout.
// Throws ESKInvalidToken for a bad key name and ESendKeyError for a character no key types.
TMessageList BuildKeystrokes(const QByteArray& keys);

// Delivers played events. The window side implements it and hands the events to the application's own
// focused widget; tests use a recording one.
class IKeystrokePlayer {
public:
    virtual ~IKeystrokePlayer() = default;
    // Starts delivering the events in order and returns at once; calls finished after the last one has been
    // delivered. False when delivery cannot start.
    virtual bool Play(const TMessageList& events, std::function<void()> finished) = 0;
};

// The player of the program (main thread only); nullptr removes it.
void SetKeystrokePlayer(IKeystrokePlayer* player);

// Builds the events of the key string and starts playing them; returns before they are played.
int QueueKeystrokes(const QByteArray& keys);
// True from a started playback until the player reports the last event delivered.
bool KeystrokesPlaying();
