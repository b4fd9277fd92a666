#pragma once

// Indexes into the main image list, the pictures of the main window's buttons, status panes, tray icons
// and messaging tab. A window sets the index; the picture follows.
namespace ImageIndex {
enum TImageIndex : int {
    Disconnected = 0,     // connection pane, signed out
    Connected = 1,        // connection pane, signed in
    MsgDisconnected = 2,  // messaging button
    AvModeFirst = 20,     // AV mode button and tray icon: this + the availability encoding (0 to 2)
    SeatInCall = 24,      // phone seat
    SeatSignedIn = 25,
    SeatSignedOut = 26,
    Unlocked = 27,  // PID lock
    Locked = 28,
    MsgConnected = 33,   // messaging button
    ChatTabNormal = 33,  // messaging tab
    ChatTabUnread = 38,
    SeatRinging = 40,
};
}  // namespace ImageIndex
