#pragma once

#include <QByteArray>

// One element of a packet as it was found in received text.
struct TImElement {
    char Name = 0;        // the element's letter, upper case
    qsizetype Begin = 0;  // offset of its "<"
    qsizetype End = 0;    // offset just after its closing tag

    // Its value in the text it was found in (taken only where needed: a value may be megabytes).
    QByteArray ValueIn(const QByteArray& text) const { return text.mid(Begin + 3, End - Begin - 7); }
};

// A packet of the messaging protocol: a run of elements "<X>value</X>" with one-letter names, GBK text,
// no header, length or terminator, values written as they are. Builds the packets the client sends and
// reads the ones it receives.
class TImPacket {
public:
    // The elements the client reads from a received packet; empty when absent.
    QByteArray Operation, User, Target, Content, Face;
    // The face element as an integer, 0 when it is none.
    int FaceIndex = 0;
    // The names of the elements found, upper case, each once.
    QByteArray Names;

    // Reads a packet: the first element of each name counts, names and operation without regard to case.
    static TImPacket Read(const QByteArray& packet);

    // True when the packet's operation is known and an element it cannot do without is missing (a message
    // may lack its target and face, a friend request its content). Such a packet was cut short.
    bool IsTruncated() const;

    // Finds the next whole element in text from pos on, skipping bytes that cannot start one. True: the
    // element is filled and pos moves past it. False: no whole element yet; pos moves to where an element
    // may still begin once more text arrives (text before it can never be part of one), and resume to where
    // the search for that element's end goes on.
    // An element named in trusted ends only at its closing tag, whatever its value holds. Any other element
    // ends at its closing tag or, when a packet head "<O>" comes first, is no element: bytes between packets
    // that merely look like one (an unclosed "<b>") are skipped up to the next packet.
    static bool NextElement(const QByteArray& text, qsizetype& pos, TImElement& element, qsizetype& resume,
                            const QByteArray& trusted);

    // The elements the operation's packet carries (upper case); empty for an unknown operation.
    static QByteArray ElementsOf(const QByteArray& operation);
    // True when the operation's packet carries every element the client reads from it, so nothing more
    // belongs to it. Never for an unknown operation, whose elements are not known.
    static bool IsComplete(const QByteArray& operation, const QByteArray& namesSeen);

    static QByteArray Element(char name, const QByteArray& value);

    // The packets the client sends, elements in the protocol's order.
    static QByteArray Login(const QByteArray& user, const QByteArray& passwordDigest, bool acceptNotice);
    static QByteArray Logout(const QByteArray& user);
    static QByteArray ReqFriendList(const QByteArray& user);
    static QByteArray AddFriend(const QByteArray& user, const QByteArray& friendId, const QByteArray& group);
    static QByteArray AddFriendOk(const QByteArray& user, const QByteArray& asker, const QByteArray& content);
    static QByteArray DelFriend(const QByteArray& user, const QByteArray& friendId);
    static QByteArray MoveFriend(const QByteArray& user, const QByteArray& friendId, const QByteArray& group);
    static QByteArray Status(const QByteArray& user, int status);
    static QByteArray Msg(const QByteArray& user, const QByteArray& target, const QByteArray& text,
                          const QByteArray& face);
};
