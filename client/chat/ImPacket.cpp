/*
 * Splits received text into "<X>value</X>" elements and builds packets of the same form.
 * NextElement finds one element at a time, leaving it to FindElementEnd to tell where the element
 * stops, and Read runs it over a whole packet to fill the fields. The kOperations table says which
 * elements a received operation carries and which it needs; IsComplete and IsTruncated judge by
 * it. The building methods join the results of Element.
 */
#include "chat/ImPacket.h"

#include "console/base/TextUtil.h"

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where an element named upper that is open before from ends: at its closing tag "</x>" (either case;
// isClose true) or, unless trusted, at a packet head "<O>" (isClose false). -1 when neither has arrived;
// resume is then where the search goes on once more text comes.
qsizetype FindElementEnd(const QByteArray& text, char upper, bool trusted, qsizetype from, bool& isClose,
                         qsizetype& resume) {
    qsizetype at = text.indexOf('<', from);
    for (; at >= 0; at = text.indexOf('<', at + 1)) {
        // Too few bytes follow this "<" to tell what it starts, so the search waits here for more
        // text.
        if (at + 2 >= text.size()) break;
        const char next = text[at + 1];
        if (!trusted && UpperAscii(next) == 'O' && text[at + 2] == '>') {
            isClose = false;
            return at;
        }
        if (next != '/') continue;
        if (at + 3 >= text.size()) break;
        if (UpperAscii(text[at + 2]) == upper && text[at + 3] == '>') {
            isClose = true;
            return at;
        }
    }
    // An unfinished tag is looked at again from its "<"; otherwise all the text has been searched.
    // In "<C>abc</" resume becomes 6, so once "C>" arrives the end is found without passing over
    // the value again.
    resume = at >= 0 ? at : text.size();
    return -1;
}

struct TOperationElements {
    const char* Operation;
    const char* Reads;     // every element the client reads from the packet
    const char* Requires;  // the ones it cannot do without
};

// The two lists differ where an element may be absent: a MSG with only U and C is not complete by
// Reads, yet not truncated by Requires.
const TOperationElements kOperations[] = {
    {"LOGIN", "C", "C"},   {"NOTICE", "C", "C"},     {"FRIENDLIST", "C", "C"},
    {"MSG", "UTCF", "UC"}, {"ADDFRIEND", "UC", "U"},
};

const TOperationElements* OperationOf(const QByteArray& operation) {
    for (const TOperationElements& entry : kOperations)
        if (operation.compare(entry.Operation, Qt::CaseInsensitive) == 0) return &entry;
    return nullptr;
}

}  // namespace

bool TImPacket::NextElement(const QByteArray& text, qsizetype& pos, TImElement& element, qsizetype& resume,
                            const QByteArray& trusted) {
    // pos and resume carry the state from call to call, both as offsets into text. A caller that
    // drops the text before pos must lower resume by the same amount.
    for (;;) {
        const qsizetype open = text.indexOf('<', pos);
        if (open < 0) {
            pos = text.size();
            resume = 0;
            return false;
        }
        // resume belongs to the element that began at the old pos and means nothing for one that
        // starts elsewhere.
        if (open != pos) resume = 0;
        pos = open;
        if (open + 3 > text.size()) return false;  // "<", "<x": the rest may still come
        if (!IsAsciiLetter(text[open + 1]) || text[open + 2] != '>') {
            // Passes over the "<" alone, so in "<<O>" the second "<" is still tried.
            pos = open + 1;
            resume = 0;
            continue;
        }
        const char name = UpperAscii(text[open + 1]);
        bool isClose = false;
        // Starts after the three-byte opening tag, or later where an earlier call has already
        // searched. name is upper case, so trusted must hold upper-case letters.
        const qsizetype end =
            FindElementEnd(text, name, trusted.contains(name), std::max(open + 3, resume), isClose, resume);
        if (end < 0) return false;
        resume = 0;
        if (!isClose) {
            // The unclosed element is dropped and the head is tried as an element itself:
            // "<O>LOG<O>MSG</O>" goes on at 6 and yields "MSG". end lies past the opening tag, so
            // the loop moves forward each time.
            pos = end;  // the packet head
            continue;
        }
        element.Name = name;
        element.Begin = open;
        // The closing tag takes four bytes. For "<C>ab</C>" end is 5 and End 9, and ValueIn takes
        // 9 - 0 - 7 = 2 bytes.
        element.End = end + 4;
        pos = element.End;
        return true;
    }
}

QByteArray TImPacket::ElementsOf(const QByteArray& operation) {
    const TOperationElements* entry = OperationOf(operation);
    return entry ? QByteArray(entry->Reads) : QByteArray();
}

bool TImPacket::IsComplete(const QByteArray& operation, const QByteArray& namesSeen) {
    const QByteArray needed = ElementsOf(operation);
    // An unknown operation may carry any elements: it ends only where the next packet begins.
    if (needed.isEmpty()) return false;
    // The order of arrival does not matter. A MSG with "OUTC" seen still waits for F.
    for (char name : needed)
        if (!namesSeen.contains(name)) return false;
    return true;
}

bool TImPacket::IsTruncated() const {
    const TOperationElements* entry = OperationOf(Operation);
    // With no entry to say what the operation needs, nothing can be called missing. For a known
    // one an empty element counts as present, since Names records elements and not values.
    if (!entry) return false;
    for (const char* name = entry->Requires; *name; ++name)
        if (!Names.contains(*name)) return true;
    return false;
}

TImPacket TImPacket::Read(const QByteArray& packet) {
    TImPacket result;
    // One whole packet: every element ends at its closing tag.
    static const QByteArray kEveryName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    qsizetype pos = 0, resume = 0;
    TImElement element;
    // With every name trusted, a packet head inside a value stays text: "<C>a<O>b</C>" gives the
    // content "a<O>b".
    while (NextElement(packet, pos, element, resume, kEveryName)) {
        // A repeated element is passed over before its value is copied. Letters without a field
        // are still recorded in Names.
        if (result.Names.contains(element.Name)) continue;
        result.Names.append(element.Name);
        switch (element.Name) {
            case 'O':
                result.Operation = element.ValueIn(packet);
                break;
            case 'U':
                result.User = element.ValueIn(packet);
                break;
            case 'T':
                result.Target = element.ValueIn(packet);
                break;
            case 'C':
                result.Content = element.ValueIn(packet);
                break;
            case 'F':
                result.Face = element.ValueIn(packet);
                break;
            default:
                break;
        }
    }
    if (!ParseInteger(result.Face, result.FaceIndex)) result.FaceIndex = 0;
    return result;
}

QByteArray TImPacket::Element(char name, const QByteArray& value) {
    QByteArray element;
    // The two tags add 3 + 4 = 7 bytes, so the appends fit in one allocation.
    element.reserve(value.size() + 7);
    element.append('<').append(name).append('>').append(value).append("</").append(name).append('>');
    return element;
}

QByteArray TImPacket::Login(const QByteArray& user, const QByteArray& passwordDigest, bool acceptNotice) {
    // The M element is sent either way, as "<M></M>" when notices are not accepted.
    return Element('O', "LOGIN") + Element('U', user) + Element('C', passwordDigest) +
           Element('M', acceptNotice ? "S" : "");
}

QByteArray TImPacket::Logout(const QByteArray& user) {
    return Element('O', "LOGOUT") + Element('U', user);
}

QByteArray TImPacket::ReqFriendList(const QByteArray& user) {
    // An empty value still writes the element, as "<C></C>", so the packet keeps its full run of
    // elements.
    return Element('O', "REQFRIENDLIST") + Element('U', user) + Element('C', "");
}

QByteArray TImPacket::AddFriend(const QByteArray& user, const QByteArray& friendId, const QByteArray& group) {
    return Element('O', "ADDFRIEND") + Element('U', user) + Element('T', friendId) + Element('C', group);
}

QByteArray TImPacket::AddFriendOk(const QByteArray& user, const QByteArray& asker,
                                  const QByteArray& content) {
    return Element('O', "ADDFRIENDOK") + Element('U', user) + Element('T', asker) + Element('C', content);
}

QByteArray TImPacket::DelFriend(const QByteArray& user, const QByteArray& friendId) {
    return Element('O', "DELFRIEND") + Element('U', user) + Element('T', friendId) + Element('C', "");
}

QByteArray TImPacket::MoveFriend(const QByteArray& user, const QByteArray& friendId,
                                 const QByteArray& group) {
    return Element('O', "MOVEFRIEND") + Element('U', user) + Element('T', friendId) + Element('C', group);
}

QByteArray TImPacket::Status(const QByteArray& user, int status) {
    return Element('O', "STATUS") + Element('U', user) + Element('C', QByteArray::number(status));
}

QByteArray TImPacket::Msg(const QByteArray& user, const QByteArray& target, const QByteArray& text,
                          const QByteArray& face) {
    // F is written even when face is empty, so the packet carries every element that IsComplete
    // asks of a MSG.
    return Element('O', "MSG") + Element('U', user) + Element('T', target) + Element('C', text) +
           Element('F', face);
}
