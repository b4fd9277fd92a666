#pragma once

#include <QByteArray>
#include <QList>

// Cuts the byte stream of a messaging connection into packets. TCP may split a packet over several reads,
// with pauses of any length between them, or join several packets into one, and a packet has no length or
// terminator, so a packet ends when
// - its operation's packet carries every element the client reads (LOGIN: C, MSG: U, T, C and F ...), or
// - an element comes whose name the packet already has (it begins the next packet), or
// - the stream ends (Finish).
// Bytes outside any element are skipped; so is anything that opens like an element but reaches a packet head
// "<O>" before its closing tag, unless it is an element the begun packet's operation carries. An element that
// grows beyond kMaxElementBytes is dropped with its packet, so a peer that never closes a tag cannot make the
// reader grow without bound.
class TImStreamReader {
public:
    static constexpr qsizetype kMaxElementBytes = 4 * 1024 * 1024;

    // Takes received bytes; returns the packets that are whole now, oldest first.
    QList<QByteArray> Feed(const QByteArray& bytes);
    // True when a packet has begun whose end is not known yet.
    bool HasPending() const { return !current.isEmpty() || !buffer.isEmpty(); }
    // The stream has ended: the begun packet when every element of it had closed, else nothing (an element
    // cut off by the end drops its whole packet, counted in DroppedBytes; stray bytes are just skipped).
    QByteArray Finish();
    // Forgets everything buffered (a new connection starts afresh).
    void Clear();
    // How many bytes of unfinished or oversized packets were dropped.
    qsizetype DroppedBytes() const { return dropped; }

private:
    void FinishCurrent(QList<QByteArray>& packets);
    void DropAll();

    QByteArray buffer;     // received bytes not yet taken into a packet, from where an element may begin
    qsizetype resume = 0;  // where the search for the end of the element open at the buffer's start goes on
    QByteArray current;    // whole elements of the begun packet
    QByteArray namesSeen;  // their names
    QByteArray operation;  // its operation, once seen
    QByteArray trusted;    // the elements its operation carries that it does not have yet
    qsizetype dropped = 0;
};
