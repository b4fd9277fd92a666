#pragma once

#include <QByteArray>
#include <QList>

// A friend request waiting for the agent's answer: who asks, and the content to pass back unchanged.
struct TFriendRequest {
    QByteArray Asker;
    QByteArray Content;
};

// The friend requests the agent has not answered yet, oldest first, one per asker (ids compared without
// regard to case; a new request of the same asker replaces the content). At most kMaxRequests wait: what a
// server sends beyond that is refused, so no server can make the desk hold more.
class TFriendRequests {
public:
    static constexpr int kMaxRequests = 100;

    enum TAddResult { Added, Replaced, Refused };
    TAddResult Add(const QByteArray& asker, const QByteArray& content);
    // Takes the asker's request out; false when there is none.
    bool Take(const QByteArray& asker, TFriendRequest& request);
    const QList<TFriendRequest>& Waiting() const { return waiting; }
    void Clear() {
        waiting.clear();
        keys.clear();
    }

private:
    qsizetype IndexOf(const QByteArray& key) const;

    QList<TFriendRequest> waiting;
    QList<QByteArray> keys;  // each asker with ASCII letters upper-cased, in the same order
};
