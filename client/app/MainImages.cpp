/*
 * Builds icons from PNG resources compiled into the program; an index is padded to two digits, so
 * 7 loads image07.png.
 */
#include "app/MainImages.h"

#include <QFile>

namespace {

QIcon ResourceIcon(const QString& path) {
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace

QIcon MainImage(int index) {
    if (index < 0) return {};
    return ResourceIcon(QStringLiteral(":/images/image%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon ToolImage(const char* name) {
    return ResourceIcon(QStringLiteral(":/images/%1.png").arg(QString::fromLatin1(name)));
}
