#include "ChatImages.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace {

constexpr int kImageSize = 20;
constexpr int kGroupImage = 10;

QColor StatusColour(int status) {
    switch (status) {
        case 1:
            return QColor(0x2e, 0xa0, 0x43);  // idle
        case 2:
            return QColor(0xd0, 0x3a, 0x2f);  // busy
        case 3:
            return QColor(0xe0, 0x8a, 0x1e);  // resting
        case 4:
            return QColor(0xe6, 0xc2, 0x1a);  // back soon
        case 5:
            return QColor(0x2f, 0x6f, 0xd0);  // on the phone
        case 6:
            return QColor(0x9a, 0x7b, 0x4f);  // away
        case 7:
            return QColor(0xb8, 0xb8, 0xb8);  // hidden
        default:
            return QColor(0x70, 0x70, 0x70);  // offline
    }
}

}  // namespace

QIcon ChatStatusIcon(int index) {
    if (index == kGroupImage) return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(StatusColour(index).darker(140), 1));
    painter.setBrush(index == 9 ? QBrush(Qt::NoBrush) : QBrush(StatusColour(index)));
    painter.drawEllipse(QRectF(4.5, 4.5, 11, 11));
    return QIcon(pixmap);
}
