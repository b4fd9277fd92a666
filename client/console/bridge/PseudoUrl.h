#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The addresses that the agency's pages navigate to when they want the desk client to act: no web server
// answers them; the client recognises them before the navigation happens.
enum class TPseudoUrlKind { None, Cmd, QkClient, AirlineWeb, PnrWin, QkPhone };

struct TPseudoUrl {
    TPseudoUrlKind Kind = TPseudoUrlKind::None;
    // Cmd: the console command after "cmd://", percent-decoded from UTF-8 into GBK.
    QByteArray Command;
    // The other kinds: the address (GBK) split at every ":", used exactly as given; field 0 is the prefix.
    QList<QByteArray> Fields;
};

// address: the navigation address as the browser engine reports it. The kind is chosen by its beginning,
// ignoring case, in the order "cmd://", "QKCLIENT:", "AIRLINEWEB:", "PNRWIN:", "QKPHONE:".
TPseudoUrl ParsePseudoUrl(const QString& address);

// The five beginnings above, as written there.
const QList<QByteArray>& PseudoUrlPrefixes();
// The schemes of the pseudo-addresses in lower case; the browser engine must know them before it starts.
const QList<QByteArray>& PseudoUrlSchemes();
