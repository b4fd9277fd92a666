/*
 * Builds the customer page address for a caller's number and the GBK notice line that links to it,
 * and cuts the number out of a fixed-layout datagram.
 */
#include "console/callerid/CallerNotice.h"

#include "console/base/Gbk.h"
#include "console/base/TextUtil.h"
#include "console/screen/LinkMarkup.h"
#include "console/session/SessionRequests.h"

#include <QDateTime>

namespace {

constexpr int kShortRecord = 47;
constexpr int kLongRecord = 127;
constexpr int kNumberOffset = 3;
constexpr int kNumberField = 20;

QByteArray Shown(const QByteArray& value) {
    QByteArray text = StripLinkMarkup(value);
    // Working on single bytes cannot split a GBK character: its second byte is 0x40 or higher,
    // above both brackets.
    text.replace('<', QByteArray()).replace('>', QByteArray());
    return text;
}

}  // namespace

QByteArray CallerPageAddress(const QByteArray& serverBase, const QByteArray& pagePath,
                             const QByteArray& number) {
    return serverBase + pagePath + "&mobile=" + URLEncode(number);
}

QByteArray CallerNoticeText(const QByteArray& number, const TPersonInfo* person,
                            const QByteArray& pageAddress, const QDateTime& when) {
    QByteArray shown = Shown(number);
    if (person)
        shown += " " + Shown(person->Name) + " " + Shown(person->Gender) + " " + Shown(person->Company) +
                 " " + Shown(person->Address) + Utf8ToGbk(" 积分:") + Shown(person->Points);
    const QByteArray time = when.toString("MM-dd hh:mm:ss").toLatin1();
    return Utf8ToGbk("【来电】[") + time + "]" + JumpLink("USERINFO", StripLinkMarkup(pageAddress), shown);
}

QByteArray CallerNumberFromDatagram(const QByteArray& datagram, int recordType) {
    const int size = recordType == 1 ? kShortRecord : kLongRecord;
    QByteArray record = datagram.left(size);
    // A 30-byte datagram of type 1 gains 17 zero bytes here, so a short one reads as an empty or
    // shorter number.
    record.append(size - record.size(), '\0');
    QByteArray number = record.mid(kNumberOffset, kNumberField);
    // Both cuts run, so the earlier mark wins whatever their order; with neither present all 20
    // bytes are the number.
    for (const char end : {'|', '\0'}) {
        const qsizetype at = number.indexOf(end);
        if (at >= 0) number.truncate(at);
    }
    return number;
}
