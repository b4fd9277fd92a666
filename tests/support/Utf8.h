#pragma once

#include <QString>

// Tests write the windows' texts in UTF-8.
inline QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}
