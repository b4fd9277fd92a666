/*
 * Builds the console lines of a customer list from numbered tags such as u_name1 and u_name2, one
 * line per entry. Both formatters first settle how many entries to write, then read each value
 * without its link mark-up, pad it to its column and wrap some columns in links. The links carry
 * commands that take the entry's number or an id from the reply.
 */
#include "console/terminal/CustomerListFormatter.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/screen/LinkMarkup.h"

#include <algorithm>
#include <exception>

namespace {

// Blank-padded on the right to width bytes; longer values stay whole.
QByteArray PadRight(const QByteArray& text, int width) {
    return text.leftJustified(width, ' ', false);
}

QByteArray TagValue(const QByteArray& name, int n, const QByteArray& reply) {
    // Stripping comes before the callers pad, so removed mark-up does not count towards a column's
    // width.
    return StripLinkMarkup(GetTagValue(name + QByteArray::number(n), reply));
}

// Number of entries to write: u_num, but no further than the highest numbered tag the reply holds, so a
// wrong count cannot make the console fill with empty lines.
int EntryCount(const QByteArray& reply, const TRegex& numberedTags) {
    int count = 0;
    // A missing, unreadable or non-positive u_num gives an empty list, even when numbered tags are
    // present.
    if (!ParseInteger(GetTagValue("u_num", reply), count) || count < 1) return 0;
    int highest = 0;
    for (const TRegexMatch& m : numberedTags.MatchAll(reply)) {
        int n = 0;
        if (ParseInteger(m.Group(2), n)) highest = std::max(highest, n);
    }
    // With u_num 50 and u_name3 as the highest tag, three lines are written; with u_num 2, two.
    return std::min(count, highest);
}

void LogError(TLog* log, const char* what) {
    if (log) log->WriteLine(Utf8ToGbk("错误:") + what);
}

}  // namespace

QByteArray TCustomerListFormatter::FormatULSList(const QByteArray& reply, TLog* log) {
    try {
        // Group 2 must hold the digits, as EntryCount reads the entry number from there.
        static const TRegex tags("(?i)<(u_name|u_card|u_tel)(\\d+)>");
        const int count = EntryCount(reply, tags);
        QByteArray text;
        for (int n = 1; n <= count; ++n) {
            const QByteArray number = QByteArray::number(n);
            text += PadRight(number, 2) + ".";
            text +=
                JumpLink("cmd://UNM" + number, "UNM" + number, PadRight(TagValue("u_name", n, reply), 16));
            text += PadRight(TagValue("u_card", n, reply), 30) + PadRight(TagValue("u_tel", n, reply), 30);
            text += '\r';
        }
        return text;
    } catch (const std::exception& e) {
        LogError(log, e.what());
        return QByteArray();
    }
}

QByteArray TCustomerListFormatter::FormatSIDList(const QByteArray& reply, TLog* log) {
    try {
        // Digits must follow the name directly, so "<u_idname2>" fails as u_id and is then matched
        // as u_idname.
        static const TRegex tags("(?i)<(u_id|u_idname|u_name|u_card|u_tel|c_id)(\\d+)>");
        const int count = EntryCount(reply, tags);
        QByteArray text;
        for (int n = 1; n <= count; ++n) {
            const QByteArray number = QByteArray::number(n);
            // Kept unpadded because it also goes into the link's command; padding is added just to
            // the shown text.
            const QByteArray id = TagValue("u_id", n, reply);
            const QByteArray cid = TagValue("c_id", n, reply);
            text += PadRight(number, 2) + ".";
            text += JumpLink("cmd://ID " + id, "ID " + id,
                             PadRight(id + " " + TagValue("u_idname", n, reply), 25));
            text += " ";
            text += JumpLink("cmd://UNM " + number, "UNM " + number,
                             PadRight(TagValue("u_name", n, reply), 14) + "-" +
                                 PadRight(TagValue("u_card", n, reply), 25));
            text += PadRight(TagValue("u_tel", n, reply), 16);
            text += JumpLink("cmd://CID " + cid, "CID " + cid, PadRight(cid, 8));
            text += '\r';
        }
        return text;
    } catch (const std::exception& e) {
        LogError(log, e.what());
        // An error drops the lines already built, so a partial list is never returned.
        return QByteArray();
    }
}
