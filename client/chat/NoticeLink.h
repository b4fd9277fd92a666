#pragma once

#include <QByteArray>

// Where a click on a link of the notice window goes.
struct TNoticeLink {
    enum TKind { RunCommand, OpenInTab, OpenOutside };
    TKind Kind = OpenOutside;
    QByteArray Command;  // RunCommand: the console command to run
    QByteArray Tab;      // OpenInTab: one of REMITTER, DELIVERY, USERINFO, MAIN, TEMP (upper case)
    QByteArray Url;      // OpenInTab and OpenOutside: an absolute http or https address
};

// The tag's text with every byte of code 1 shown as a blank.
QByteArray NoticeLinkTagText(const QByteArray& tag);

// Routes a link tag (jump + ":" + alt): a "cmd://" address is a console command; an address that is not
// already http or https is taken relative to serverBase (scheme, server and port, ending in "/"); the
// jump text picks one of the five tabs, anything else goes to the desktop's browser.
TNoticeLink RouteNoticeLink(const QByteArray& tag, const QByteArray& serverBase);
