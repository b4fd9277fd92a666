#pragma once

#include "chat/ChatClient.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <memory>

// A messaging client whose windows and events are recorded.
class TRecordedClient {
public:
    TRecordedClient(int port);

    std::unique_ptr<TChatClient> Client;
    QList<TChatMessage> Messages;
    QList<QByteArray> Notices, LoginErrors, Sounds, Logs;
    QList<QPair<QByteArray, QByteArray>> Balloons;
    QList<int> TrayIndexes;
    QList<bool> SheetsEnabled;
    int TreeChanges = 0;
    int Logined = 0, Logouted = 0, Msged = 0, RequestChanges = 0;

    // Connects and waits until signed in with a friend list; false when that does not happen.
    bool SignIn(const QByteArray& user, const QByteArray& password, bool acceptNotice = false);
    // The friend requests waiting for an answer.
    const QList<TFriendRequest>& Requests() const { return Client->FriendRequests().Waiting(); }
    // The state of a friend in the tree; -1 when the friend is not there.
    int FriendState(const QByteArray& group, const QByteArray& id) const;
};
