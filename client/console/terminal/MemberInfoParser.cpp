/*
 * Copies a member's record from a tagged reply into elements of the working PNR. Each value is
 * stripped of link mark-up and trimmed first, and an empty one sets no element of its own, so what
 * the PNR already holds there is left alone.
 */
#include "console/terminal/MemberInfoParser.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/pnr/SDList.h"
#include "console/screen/LinkMarkup.h"

#include <exception>

namespace {

// Blanks and control characters off both ends.
QByteArray TrimBlanks(const QByteArray& text) {
    // The bytes are compared as unsigned because GBK bytes above 0x7F could be negative as plain
    // char and would be cut off as blanks.
    qsizetype from = 0, to = text.size();
    while (from < to && static_cast<unsigned char>(text[from]) <= ' ') ++from;
    while (to > from && static_cast<unsigned char>(text[to - 1]) <= ' ') --to;
    return text.mid(from, to - from);
}

QByteArray Value(const char* tag, const QByteArray& reply) {
    return TrimBlanks(StripLinkMarkup(GetTagValue(tag, reply)));
}

}  // namespace

void TMemberInfoParser::ParseMemberInfo(const QByteArray& reply, TSDList& pnr, TLog* log) {
    try {
        // All values are read before the first element is set, so an error while reading leaves
        // the PNR untouched.
        const QByteArray id = Value("u_id", reply);
        const QByteArray name = Value("u_name1", reply);
        const QByteArray card = Value("u_card1", reply);
        const QByteArray frequentFlyerCard = Value("u_fcard", reply);
        const QByteArray tel = Value("u_tel", reply);
        const QByteArray mobile = Value("u_mobile", reply);
        const QByteArray address = Value("u_addr", reply);
        const QByteArray corp = Value("u_corp", reply);
        const QByteArray companyId = Value("c_id", reply);
        const QByteArray remark = Value("remark", reply);

        // The record describes one person, so name and identity number are filled in just for a
        // booking of exactly one passenger.
        if (pnr.PassengerCount == 1) {
            if (!name.isEmpty()) pnr.SetElement("NM1", name);
            if (!card.isEmpty())
                pnr.SetElement("SSR FOID1", "SSR FOID " + pnr.Airline + " HK/" + card + "/P1");
        }
        if (!mobile.isEmpty()) pnr.SetElement("CT", mobile);
        if (!address.isEmpty()) pnr.SetElement("ADDR", "ADDR" + address);
        if (!companyId.isEmpty()) pnr.SetElement("CID", "CID:" + companyId);
        if (!id.isEmpty()) pnr.SetElement("ID", "ID:" + id);
        if (!remark.isEmpty()) pnr.SetElement("REMARK", remark);
        // The joined text is empty only when all five values are; a card number alone does not
        // write this line.
        if (!(corp + name + id + tel + mobile).isEmpty())
            pnr.SetElement("NOUSE",
                           corp + " " + name + "[" + id + "]" + " " + tel + " " + mobile + " " + card);
        if (!frequentFlyerCard.isEmpty()) pnr.SetElement("VIP", "VIP:" + frequentFlyerCard);
    } catch (const std::exception& e) {
        if (log) log->WriteLine(Utf8ToGbk("错误:") + e.what());
    }
}
