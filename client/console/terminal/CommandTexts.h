#pragma once

#include "console/base/Gbk.h"

#include <QByteArray>

// Texts the command handlers share.
inline const QByteArray kCrLf = "\r\n";
inline const QByteArray kNoPnr = "NO PNR";

// A message written here in UTF-8, in the console's GBK.
inline QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}
