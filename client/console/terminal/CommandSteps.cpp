/*
 * Passes each step on to the session, which holds the working PNR, the page number and the paging
 * context, so nothing is kept here between commands.
 */
#include "console/terminal/CommandSteps.h"

#include "console/base/Gbk.h"
#include "console/pnr/SDList.h"
#include "console/session/ClientSession.h"

QByteArray TCommandSteps::Show(const QByteArray& text, bool wrap, int style) {
    return session.ShowReply(text, wrap, style, true, true);
}

void TCommandSteps::ShowPnr() {
    Show(session.WorkingPnr->GetDisplayText(), kUnwrapped, kReplyStyle);
}

void TCommandSteps::Message(const QByteArray& text) {
    session.ShowSystemMessage(text);
}

QByteArray TCommandSteps::Relay(const QByteArray& command, uint16_t kind, int32_t page) {
    QByteArray reply;
    // Starts empty, so a relay that puts nothing into it yields an empty text.
    session.RelayCommand(command, kind, page, reply);
    return reply;
}

QByteArray TCommandSteps::Relay(const QByteArray& command, uint16_t kind) {
    return Relay(command, kind, session.PageNo);
}

void TCommandSteps::Keep(const QByteArray& command, uint16_t kind) {
    session.LastPagingCommand = command;
    session.LastPagingKind = kind;
}

bool TCommandSteps::StartsWith(const QByteArray& text, const QByteArray& prefix) {
    // The head is cut by byte count before case is dropped: "sd1Y" against "SD" compares "sd" and
    // fits.
    return text.size() >= prefix.size() && Equals(text.left(prefix.size()), prefix);
}

bool TCommandSteps::Equals(const QByteArray& text, const QByteArray& other) {
    return GbkToUpper(text) == GbkToUpper(other);
}
