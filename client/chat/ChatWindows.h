#pragma once

#include <QByteArray>

#include <functional>

// An incoming message as the chat tabs show it.
struct TChatMessage {
    QByteArray PeerId;   // the tab's key: the sender, or the broadcast target
    QByteArray Caption;  // the caption of a new tab
    QByteArray Header;   // "[" + sender + friend's name + "]说："
    QByteArray Text;     // in link mark-up
    int FaceIndex = 0;   // 0: no face picture
};

// What the messaging client reaches in the windows. Each hook is checked before it is called; an unset
// hook means that window does not exist (no tray balloon hook: no messaging tray icon). Texts are GBK.
struct TChatWindows {
    // The chat tabs: find or make the peer's tab, add the message, mark it unread and make it active.
    std::function<void(const TChatMessage&)> ShowMessage;
    // Every chat tab enabled on connecting, disabled on going offline.
    std::function<void(bool enabled)> EnableChatSheets;
    // The friend tree changed (loaded, updated or cleared).
    std::function<void()> FriendTreeChanged;
    // A system notice in link mark-up for the system-notice window.
    std::function<void(const QByteArray& markup)> ShowNotice;
    // Plays a sound file of the client folder, without waiting; a missing file plays nothing.
    std::function<void(const QByteArray& fileName)> PlaySound;
    std::function<void(int index)> SetTrayIconIndex;
    std::function<void(const QByteArray& title, const QByteArray& text)> ShowTrayBalloon;
    // The server refused the sign-in: its reason in an error box (caption "错误").
    std::function<void(const QByteArray& reason)> ShowLoginError;
    // The friend requests waiting for the agent's answer changed (TChatClient::FriendRequests).
    std::function<void()> FriendRequestsChanged;
    // A line for the program's log: what the server sent that could not be used.
    std::function<void(const QByteArray& line)> WriteLog;
};
