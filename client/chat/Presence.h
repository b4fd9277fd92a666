#pragma once

#include <QtGlobal>

// The presence states: the same numbers go on the wire, into the agent's status, into the tray icon's
// index and into a friend's state index. The menus offer Idle to Hidden in this order.
namespace Presence {
enum TPresence : quint8 {
    Idle = 1,  // set on sign-in
    Busy = 2,
    Resting = 3,
    BackSoon = 4,
    OnPhone = 5,
    Away = 6,
    Hidden = 7,   // a friend who signs in hidden gets no log-in balloon
    Offline = 9,  // never sent
};
// Picture 0 of the presence pictures is no state: it marks an unread message on the tray icon and a chat
// tab; -1 shows no picture.
constexpr int kUnreadImage = 0;
constexpr int kNoImage = -1;
}  // namespace Presence
