#include "print/VoucherReplies.h"

#include "console/base/Regex.h"
#include "console/base/TextUtil.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QList<QByteArray> MakePanelEdits() {
    QList<QByteArray> edits;
    const char* const columns[] = {"c", "d", "a", "f", "s", "dt", "t", "l", "sd", "ed", "b"};
    for (int row = 1; row <= 4; ++row)
        for (const char* column : columns) edits.append("ed_" + QByteArray::number(row) + "_" + column);
    edits << "ed_5_c"
          << "ed_5_d"
          << "ed_fare"
          << "ed_tax"
          << "ed_yq"
          << "ed_other"
          << "ed_total";
    return edits;
}

constexpr QByteArrayView kOfficeTags[] = {"o_office", "o_issued", "o_iata"};

// The tag name at `at` when it is an office tag ("o_issued12"), else empty; `end` is then the position of
// its '>' and `number` its digits.
QByteArrayView OfficeTagAt(QByteArrayView lower, qsizetype at, qsizetype& end, QByteArrayView& number) {
    for (QByteArrayView kind : kOfficeTags) {
        if (lower.sliced(at).first(std::min(lower.size() - at, kind.size())) != kind) continue;
        const qsizetype digits = at + kind.size();
        end = digits;
        while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9') ++end;
        if (end == digits || end >= lower.size() || lower[end] != '>') return {};
        number = lower.sliced(digits, end - digits);
        return lower.sliced(at, end - at);
    }
    return {};
}

// Each office element of the reply in one pass, names without case: "o_office1" → its text. A text runs
// from the first opening tag of its name to the office tag that follows, which must close it; so texts never
// overlap and the offices of any reply take no more memory than the reply itself. highest: the largest
// office number that has a text, up to kMaxOffices.
QHash<QByteArray, QByteArray> OfficeTags(const QByteArray& reply, int& highest) {
    const QByteArray lowerText = reply.toLower();
    const QByteArrayView lower(lowerText);
    QHash<QByteArray, QByteArray> tags;
    QSet<QByteArray> opened;
    QByteArray open;  // the tag whose opening came last, until the next office tag
    qsizetype textStart = 0;
    highest = 0;
    for (qsizetype at = lower.indexOf('<'); at >= 0; at = lower.indexOf('<', at + 1)) {
        const bool closing = at + 1 < lower.size() && lower[at + 1] == '/';
        qsizetype end = 0;
        QByteArrayView number;
        const QByteArrayView tag = OfficeTagAt(lower, at + (closing ? 2 : 1), end, number);
        if (tag.isEmpty()) continue;
        if (closing && tag == open) {
            tags.insert(open, reply.mid(textStart, at - textStart));
            int n = 0;
            if (number.size() <= 5 && number[0] != '0' && ParseInteger(number.toByteArray(), n) &&
                n <= TVoucherRights::kMaxOffices)
                highest = std::max(highest, n);
        }
        open.clear();
        if (!closing && !opened.contains(tag.toByteArray())) {
            open = tag.toByteArray();
            opened.insert(open);
            textStart = end + 1;
        }
    }
    return tags;
}

}  // namespace

TVoucherRights TVoucherRights::Read(const QByteArray& reply) {
    TVoucherRights rights;
    rights.UserType = GetTagValue("UserType", reply);
    rights.PriceModify = GetTagValue("PriceModify", reply).toUpper() == "Y";
    int count = 0;
    if (!ParseInteger(GetTagValue("o_num", reply), count) || count <= 0) return rights;
    int highest = 0;
    const QHash<QByteArray, QByteArray> tags = OfficeTags(reply, highest);
    count = std::min(count, highest);
    rights.Offices.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const QByteArray n = QByteArray::number(i);
        rights.Offices.append(
            {tags.value("o_office" + n), tags.value("o_issued" + n), tags.value("o_iata" + n)});
    }
    return rights;
}

const QList<QByteArray>& TVoucherData::PanelEdits() {
    static const QList<QByteArray> edits = MakePanelEdits();
    return edits;
}

const QList<QByteArray>& TVoucherData::ListTags() {
    static const QList<QByteArray> tags = {"Names", "Cards", "Tkts",       "Fare", "Tax", "YQ",
                                           "other", "Total", "VoucherNos", "1_B",  "con"};
    return tags;
}

TVoucherData TVoucherData::Read(const QByteArray& received) {
    TVoucherData data;
    const QByteArray reply = received.trimmed();
    const char first = reply.isEmpty() ? '\0' : static_cast<char>(reply[0] & ~0x20);
    if (first == 'N' || first == 'C') {
        data.Kind = first == 'N' ? TKind::Missing : TKind::Cancelled;
        return data;
    }
    for (const QByteArray& tag : ListTags()) data.Lists[tag] = SplitString(GetTagValue(tag, reply), "*");
    data.OfficeNo = GetTagValue("OfficeNo", reply);
    for (const char* edit : {"ed_pnr", "ed_no", "ed_id", "ed_insure"})
        data.Edits[edit] = GetTagValue(QByteArray(edit).mid(3), reply);
    for (const QByteArray& edit : PanelEdits()) {
        const QByteArray tag = edit.mid(3);
        const QByteArray lower = tag.toLower();
        if (lower == "fare" || lower == "tax" || lower == "yq" || lower == "total") continue;
        data.Edits[edit] = GetTagValue(tag, reply);
    }
    return data;
}
