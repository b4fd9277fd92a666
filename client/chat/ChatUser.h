#pragma once

#include "chat/Presence.h"

#include <QByteArray>
#include <QList>

// The agent's own messaging account while the client is connected.
class TChatUser {
public:
    TChatUser(const QByteArray& userName, const QByteArray& password, bool acceptNotice)
        : UserName(userName), Password(password), AcceptNotice(acceptNotice) {}

    QByteArray UserName;
    QByteArray Password;  // in memory only, sent as its digest
    quint8 Status = Presence::Offline;
    bool AcceptNotice = false;
    // The entries of the last friend list, sorted.
    QList<QByteArray> FriendEntries;
};
