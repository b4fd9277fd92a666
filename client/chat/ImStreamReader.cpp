#include "ImStreamReader.h"

#include "ImPacket.h"

QList<QByteArray> TImStreamReader::Feed(const QByteArray& bytes) {
    QList<QByteArray> packets;
    buffer.append(bytes);
    qsizetype pos = 0;
    TImElement element;
    for (;;) {
        if (!TImPacket::NextElement(buffer, pos, element, closeFrom)) {
            // A closing tag may straddle the end: resume three bytes back.
            closeFrom = pos < buffer.size() ? std::max(pos, buffer.size() - 3) - pos : 0;
            break;
        }
        closeFrom = 0;
        if (namesSeen.contains(element.Name)) FinishCurrent(packets);
        current.append(buffer.constData() + element.Begin, element.End - element.Begin);
        namesSeen.append(element.Name);
        if (element.Name == 'O') operation = element.Value;
        if (!operation.isEmpty() && TImPacket::IsComplete(operation, namesSeen)) FinishCurrent(packets);
    }
    buffer.remove(0, pos);
    if (buffer.size() > kMaxElementBytes) {
        dropped += buffer.size() + current.size();
        buffer.clear();
        closeFrom = 0;
        current.clear();
        namesSeen.clear();
        operation.clear();
    }
    return packets;
}

QByteArray TImStreamReader::TakePending() {
    QList<QByteArray> packets;
    FinishCurrent(packets);
    return packets.isEmpty() ? QByteArray() : packets.first();
}

void TImStreamReader::Clear() {
    buffer.clear();
    closeFrom = 0;
    current.clear();
    namesSeen.clear();
    operation.clear();
}

void TImStreamReader::FinishCurrent(QList<QByteArray>& packets) {
    if (!current.isEmpty()) packets.append(current);
    current.clear();
    namesSeen.clear();
    operation.clear();
}
