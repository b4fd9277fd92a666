/*
 * Builds the picture's resource path from the index: 4 reads status04.png.
 */
#include "chat/ui/ChatImages.h"

#include <QFile>

QIcon ChatStatusIcon(int index) {
    if (index < 0) return {};
    const QString path = QStringLiteral(":/status/status%1.png").arg(index, 2, 10, QLatin1Char('0'));
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
