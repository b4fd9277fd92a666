#pragma once

#include "console/base/ConsoleStyle.h"

#include <QByteArray>

#include <cstdint>

class TClientSession;

// The steps that the console commands are made of, on the session's state: showing a reply, the working
// PNR or a message, relaying a command, keeping a command as the paging context.
class TCommandSteps {
public:
    static constexpr int kCommandStyle = ConsoleStyle::Command;
    static constexpr int kReplyStyle = ConsoleStyle::Reply;
    static constexpr bool kWrapped = true;
    static constexpr bool kUnwrapped = false;

    explicit TCommandSteps(TClientSession& session) : session(session) {}

    // Renders text with the prompt after it and the caret at the end; returns the plain text shown.
    QByteArray Show(const QByteArray& text, bool wrap, int style);
    void ShowPnr();
    // A highlighted system message.
    void Message(const QByteArray& text);
    // The server's reply; empty when nothing came back.
    QByteArray Relay(const QByteArray& command, uint16_t kind, int32_t page);
    // Relays with the session's page number.
    QByteArray Relay(const QByteArray& command, uint16_t kind);
    // The command becomes the context of PG, PF, PN, PB and PL.
    void Keep(const QByteArray& command, uint16_t kind);

    TClientSession& Session() { return session; }

    // ASCII letters compared without case.
    static bool StartsWith(const QByteArray& text, const QByteArray& prefix);
    static bool Equals(const QByteArray& text, const QByteArray& other);

private:
    TClientSession& session;
};
