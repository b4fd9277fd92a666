#pragma once

#include <QString>

// The windows' texts are written in the sources in UTF-8.
inline QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
