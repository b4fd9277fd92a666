#pragma once

#include <QByteArray>

class QDateTime;
struct TPersonInfo;

// Longest caller number taken from a request or datagram; longer ones are refused.
constexpr int kMaxCallerNumberLength = 64;

// The customer page of a caller: serverBase (scheme, server, port, "/") + the page path + "&mobile=" +
// the number, URL-encoded.
QByteArray CallerPageAddress(const QByteArray& serverBase, const QByteArray& pagePath,
                             const QByteArray& number);

// The incoming-call notice in the link mark-up: "【来电】[mm-dd hh:nn:ss]" and a link to the customer page
// in the user tab whose text is the number, with the customer's data when person is given. Values from
// outside lose "<", ">" and every mark-up token, so none of them can forge a link.
QByteArray CallerNoticeText(const QByteArray& number, const TPersonInfo* person,
                            const QByteArray& pageAddress, const QDateTime& when);

// The caller number of a call-centre datagram: the datagram cut or zero-filled to its record (47 bytes for
// record type 1, 127 for any other), bytes 3 to 22 up to the first "|" or zero byte.
QByteArray CallerNumberFromDatagram(const QByteArray& datagram, int recordType);
