#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream of a messaging connection into packets. TCP may split a packet over several reads
// or join several packets into one, and a packet has no length or terminator, so a packet ends when
// - its operation's packet carries every element the client reads (LOGIN: C, MSG: U, T, C and F ...), or
// - an element comes whose name the packet already has (it begins the next packet), or
// - the caller decides that no more is coming (TakePending after a quiet spell or at the end).
// Bytes outside any element are skipped. An element that grows beyond kMaxElementBytes is dropped with
// everything buffered, so a peer that never closes a tag cannot make the reader grow without bound.
class TImStreamReader {
public:
    static constexpr qsizetype kMaxElementBytes = 4 * 1024 * 1024;

    // Takes received bytes; returns the packets that are whole now, oldest first.
    QList<QByteArray> Feed(const QByteArray& bytes);
    // True when a packet has begun whose end is not known yet.
    bool HasPending() const { return !current.isEmpty(); }
    // Ends the begun packet and returns it (empty when there is none).
    QByteArray TakePending();
    // Forgets everything buffered (a new connection starts afresh).
    void Clear();
    // How many bytes were dropped because an element grew too large.
    qsizetype DroppedBytes() const { return dropped; }

private:
    void FinishCurrent(QList<QByteArray>& packets);

    QByteArray buffer;        // received bytes not yet taken into a packet
    qsizetype closeFrom = 0;  // where the search for the unfinished element's closing tag resumes
    QByteArray current;       // whole elements of the begun packet
    QByteArray namesSeen;     // their names
    QByteArray operation;     // its operation, once seen
    qsizetype dropped = 0;
};
