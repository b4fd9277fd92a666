#pragma once

#include "console/pnr/SDList.h"

#include <QByteArray>
#include <QList>

// Element texts of the list, in order.
QList<QByteArray> ElementTexts(const TSDList& list);
// The list as the relay sends it; a list that cannot be sent fails the test with its reason.
QByteArray RelayText(const TSDList& list, const QByteArray& separator, bool detailed = false);
