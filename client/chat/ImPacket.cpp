#include "ImPacket.h"

#include "TextUtil.h"

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first closing tag "</x>" of the letter in either case at or after from; -1 when there is none.
qsizetype FindClosingTag(const QByteArray& text, char upper, qsizetype from) {
    const char lower = char(upper - 'A' + 'a');
    qsizetype at = text.indexOf("</", from);
    while (at >= 0 && at + 3 < text.size()) {
        if ((text[at + 2] == upper || text[at + 2] == lower) && text[at + 3] == '>') return at;
        at = text.indexOf("</", at + 1);
    }
    return -1;
}

QByteArray ElementsOf(const QByteArray& operation) {
    const QByteArray op = operation.toUpper();
    if (op == "LOGIN" || op == "NOTICE" || op == "FRIENDLIST") return "C";
    if (op == "MSG") return "UTCF";
    if (op == "ADDFRIEND") return "UC";
    return {};
}

}  // namespace

bool TImPacket::NextElement(const QByteArray& text, qsizetype& pos, TImElement& element,
                            qsizetype closeFrom) {
    for (;;) {
        const qsizetype open = text.indexOf('<', pos);
        if (open < 0) {
            pos = text.size();
            return false;
        }
        pos = open;
        if (open + 3 > text.size()) return false;  // "<", "<x": the rest may still come
        if (!IsAsciiLetter(text[open + 1]) || text[open + 2] != '>') {
            pos = open + 1;
            continue;
        }
        const char name = UpperAscii(text[open + 1]);
        const qsizetype close = FindClosingTag(text, name, std::max(open + 3, closeFrom));
        if (close < 0) return false;
        element.Name = name;
        element.Begin = open;
        element.End = close + 4;
        element.Value = text.mid(open + 3, close - open - 3);
        pos = element.End;
        return true;
    }
}

bool TImPacket::IsComplete(const QByteArray& operation, const QByteArray& namesSeen) {
    const QByteArray needed = ElementsOf(operation);
    // An unknown operation may carry any elements: it ends only where the next packet begins.
    if (needed.isEmpty()) return false;
    for (char name : needed)
        if (!namesSeen.contains(name)) return false;
    return true;
}

TImPacket TImPacket::Read(const QByteArray& packet) {
    TImPacket result;
    QByteArray seen;
    qsizetype pos = 0;
    TImElement element;
    while (NextElement(packet, pos, element)) {
        if (seen.contains(element.Name)) continue;
        seen.append(element.Name);
        switch (element.Name) {
            case 'O':
                result.Operation = element.Value;
                break;
            case 'U':
                result.User = element.Value;
                break;
            case 'T':
                result.Target = element.Value;
                break;
            case 'C':
                result.Content = element.Value;
                break;
            case 'F':
                result.Face = element.Value;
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
    element.reserve(value.size() + 7);
    element.append('<').append(name).append('>').append(value).append("</").append(name).append('>');
    return element;
}

QByteArray TImPacket::Login(const QByteArray& user, const QByteArray& passwordDigest, bool acceptNotice) {
    return Element('O', "LOGIN") + Element('U', user) + Element('C', passwordDigest) +
           Element('M', acceptNotice ? "S" : "");
}

QByteArray TImPacket::Logout(const QByteArray& user) {
    return Element('O', "LOGOUT") + Element('U', user);
}

QByteArray TImPacket::ReqFriendList(const QByteArray& user) {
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
    return Element('O', "MSG") + Element('U', user) + Element('T', target) + Element('C', text) +
           Element('F', face);
}
