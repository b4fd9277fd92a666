/*
 * Keeps pending friend requests in two parallel lists, the requests and their upper-cased asker
 * keys, so a position found in one is used in the other.
 */
#include "chat/FriendRequests.h"

#include "console/base/Gbk.h"

qsizetype TFriendRequests::IndexOf(const QByteArray& key) const {
    return keys.indexOf(key);
}

TFriendRequests::TAddResult TFriendRequests::Add(const QByteArray& asker, const QByteArray& content) {
    // ASCII letters only: the trail bytes of double-byte characters are no letters.
    const QByteArray key = GbkToUpper(asker);
    const qsizetype at = IndexOf(key);
    if (at >= 0) {
        // A repeat keeps its place in the queue and the asker's first spelling, and is taken even
        // when the list is full.
        waiting[at].Content = content;
        return Replaced;
    }
    if (waiting.size() >= kMaxRequests) return Refused;
    waiting.append({asker, content});
    keys.append(key);
    return Added;
}

bool TFriendRequests::Take(const QByteArray& asker, TFriendRequest& request) {
    const qsizetype at = IndexOf(GbkToUpper(asker));
    if (at < 0) return false;
    request = waiting.takeAt(at);
    keys.removeAt(at);
    return true;
}
