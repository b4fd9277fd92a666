/*
 * Keeps commands in a ring of fixed size in which an empty slot means unused, so walking stops
 * there.
 */
#include "console/base/CmdHistory.h"

TCmdHistory::TCmdHistory(int capacity) : items(capacity < 1 ? 1 : capacity) {}

void TCmdHistory::Add(const QByteArray& command) {
    ++position;
    if (position < 0 || position >= Capacity()) position = 0;
    items[position] = command;
}

QByteArray TCmdHistory::Previous() {
    const QByteArray result = position >= 0 ? items[position] : QByteArray();
    // With room for 3 and A, B added, calls give B, A, A: slot 2 is empty, so position stays at A.
    int candidate = position - 1;
    if (candidate < 0) candidate = Capacity() - 1;
    if (!items[candidate].isEmpty()) position = candidate;
    return result;
}

QByteArray TCmdHistory::Next() {
    int candidate = position + 1;
    if (candidate >= Capacity()) candidate = 0;
    if (items[candidate].isEmpty()) return {};
    position = candidate;
    return items[candidate];
}
