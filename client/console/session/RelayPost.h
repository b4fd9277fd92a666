#pragma once

#include <QByteArray>
#include <QList>

class TSessionState;

// The relay's way of talking to the server, shared by the command relay and its check-code exchange.

// The command text as a form value: UTF-8 first when the server takes UTF-8, then percent-encoded.
QByteArray EncodeRelayCommand(const QByteArray& text);

// One relay POST on a new connection, which libcurl closes when the reply is complete, with the relay's
// basic authentication. fields are "name=value" with encoded values. A failure is shown on the session's
// console and logged; reply then stays as it was.
bool PostRelayForm(TSessionState& session, const QByteArray& address, const QList<QByteArray>& fields,
                   QByteArray& reply);
