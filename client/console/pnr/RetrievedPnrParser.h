#pragma once

#include <QByteArray>
#include <QList>

class TSDList;

// Reading the server's display of a retrieved PNR into the working PNR.

// One text per numbered element of a display text (which begins with a line break): continuation lines are
// joined to their element with CR, and two elements that share an 80-column line are separated again.
QList<QByteArray> SplitPnrElementLines(const QByteArray& text);

// Fills the (emptied) list from a single or group display: RT lines, names, segments, contacts, identity
// numbers, ticketing. False when the text has neither form; no element line is added then.
bool ParseRetrievedPnr(TSDList& list, const QByteArray& pnrCode, const QByteArray& reply);
