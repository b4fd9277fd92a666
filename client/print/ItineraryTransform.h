#pragma once

#include <QByteArray>
#include <QString>

// Renders an itinerary document through one of our style sheets with libxslt. The document is the
// server's XML: it is read in the declared encoding (gb2312 read as GBK, its superset), never reaches the
// network, loads no DTD, and its entity references are dropped unexpanded; the style sheet may not read or
// write files or the network. The result is HTML in UTF-8.
class TItineraryTransform {
public:
    // encoding: "gb2312", "big5" or empty (GBK). False with a reason when the document or the style sheet
    // cannot be read or the transform fails.
    static bool Transform(const QByteArray& document, const QByteArray& encoding, const QString& styleSheet,
                          QByteArray& html, QString& error);
};
