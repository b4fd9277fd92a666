/*
 * Turns received bytes into packets. Feed appends to buffer, moves each whole element into current
 * and hands a packet over when its operation's set is complete or a name repeats. Finish gives out
 * what is left at the end of the stream. All state outlives a Feed call, so bytes must arrive in
 * stream order.
 */
#include "chat/ImStreamReader.h"

#include "chat/ImPacket.h"

QList<QByteArray> TImStreamReader::Feed(const QByteArray& bytes) {
    QList<QByteArray> packets;
    buffer.append(bytes);
    qsizetype pos = 0;
    TImElement element;
    while (TImPacket::NextElement(buffer, pos, element, resume, trusted)) {
        // The check comes before the append, so the repeated element opens the next packet.
        if (namesSeen.contains(element.Name)) FinishCurrent(packets);
        current.append(buffer.constData() + element.Begin, element.End - element.Begin);
        namesSeen.append(element.Name);
        if (element.Name == 'O') {
            operation = element.ValueIn(buffer);
            trusted = TImPacket::ElementsOf(operation);
            // Elements may come before the operation; those already held are no longer awaited.
            for (char seen : namesSeen) trusted.replace(seen, "");
        } else {
            trusted.replace(element.Name, "");
        }
        if (TImPacket::IsComplete(operation, namesSeen)) FinishCurrent(packets);
    }
    buffer.remove(0, pos);
    // Kept relative to the buffer's new start: resume 120 with 100 bytes removed becomes 20.
    resume = std::max<qsizetype>(resume - pos, 0);
    if (buffer.size() > kMaxElementBytes) DropAll();
    return packets;
}

QByteArray TImStreamReader::Finish() {
    QByteArray packet = current;
    if (!buffer.isEmpty()) {
        // Something cut off by the end: the begun packet goes with it unless it cannot be one of its
        // elements (a stray "<b>" behind a message that lacks only its face).
        const char letter = buffer.size() < 3 ? 0 : buffer[1];
        // A lower-case tag letter counts as its capital: b becomes B.
        const char name = letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
        if (operation.isEmpty() || !name || trusted.contains(name)) {
            dropped += current.size() + buffer.size();
            packet.clear();
        }
    }
    Clear();
    return packet;
}

void TImStreamReader::Clear() {
    buffer.clear();
    resume = 0;
    current.clear();
    namesSeen.clear();
    operation.clear();
    trusted.clear();
}

void TImStreamReader::DropAll() {
    dropped += buffer.size() + current.size();
    Clear();
}

void TImStreamReader::FinishCurrent(QList<QByteArray>& packets) {
    if (!current.isEmpty()) packets.append(current);
    current.clear();
    namesSeen.clear();
    operation.clear();
    trusted.clear();
}
