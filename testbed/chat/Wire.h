#pragma once

#include <QByteArray>
#include <QList>

// The messaging protocol as the server sees it: elements "<X>value</X>", GBK text.
namespace Wire {

QByteArray Element(char name, const QByteArray& value);
// The value of the first element of that name (either case); empty when absent.
QByteArray Value(const QByteArray& packet, char name);

// Cuts the client's byte stream into packets. Every packet the client sends begins with its operation and
// ends with an element known per operation, so a packet is whole once that element has closed.
class TPacketCutter {
public:
    QList<QByteArray> Feed(const QByteArray& bytes);

private:
    QByteArray buffer;
};

QByteArray Utf8ToGbk(const QByteArray& utf8);
QByteArray GbkToUtf8(const QByteArray& gbk);
QByteArray Md5HexUpper(const QByteArray& bytes);

}  // namespace Wire
