#include "chat/NoticeLink.h"

#include <array>

namespace {

constexpr std::array<const char*, 5> kTabNames = {"REMITTER", "DELIVERY", "USERINFO", "MAIN", "TEMP"};

bool StartsWithIgnoringCase(const QByteArray& text, const char* head) {
    const QByteArray h(head);
    return text.left(h.size()).compare(h, Qt::CaseInsensitive) == 0;
}

}  // namespace

QByteArray NoticeLinkTagText(const QByteArray& tag) {
    QByteArray text = tag;
    return text.replace('\x01', ' ');
}

TNoticeLink RouteNoticeLink(const QByteArray& tag, const QByteArray& serverBase) {
    const QByteArray text = NoticeLinkTagText(tag);
    const qsizetype colon = text.indexOf(':');
    const QByteArray tab = colon < 0 ? QByteArray() : text.left(colon);
    QByteArray url = colon < 0 ? text : text.mid(colon + 1);

    TNoticeLink link;
    if (StartsWithIgnoringCase(url, "cmd://")) {
        link.Kind = TNoticeLink::RunCommand;
        link.Command = url.mid(6);
        return link;
    }
    // Anything else that is not a web address becomes a page of the agency server, so a notice can never
    // hand the desktop a file, a program or another scheme to open.
    if (!StartsWithIgnoringCase(url, "http://") && !StartsWithIgnoringCase(url, "https://"))
        url = serverBase + url;
    link.Url = url;
    for (const char* name : kTabNames) {
        if (tab.compare(name, Qt::CaseInsensitive) == 0) {
            link.Kind = TNoticeLink::OpenInTab;
            link.Tab = name;
            return link;
        }
    }
    link.Kind = TNoticeLink::OpenOutside;
    return link;
}
