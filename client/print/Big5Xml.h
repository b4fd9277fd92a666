#pragma once

#include <QByteArray>
#include <QString>

// Writes an XML text in Big5 for the traditional itinerary. Big5 lacks most simplified characters, and how
// such a character can be written depends on where it stands:
// - in text, attribute values and comments: a character reference "&#n;";
// - inside a CDATA section, where a reference would be read as it stands: the section is ended before the
//   reference and reopened after it;
// - in a name (element, attribute, instruction target, reference, DTD declaration), where nothing but name
//   characters may stand: "_xHHHH_" (its code in hexadecimal), so the document stays well-formed.
// Everything else is written as it is, byte for byte in Big5. A text that is not well-formed is written the
// same way and stays as broken as it was.
QByteArray XmlToBig5(const QString& xml);
