#pragma once

#include <QByteArray>
#include <QList>

// Ring of the most recent console commands, walked with Previous (current first, then back) and Next
// (forward first, then the new current).
class TCmdHistory {
public:
    explicit TCmdHistory(int capacity);

    void Add(const QByteArray& command);
    QByteArray Previous();
    QByteArray Next();
    int Capacity() const { return static_cast<int>(items.size()); }

private:
    QList<QByteArray> items;
    int position = -1;
};
