#pragma once

#include "console/screen/ConsoleSink.h"

#include <QByteArray>

// The items of a console (anything with ItemCount and Item) as "style:text", links as "style#tag:text",
// joined by "|"; a new paragraph starts with LF. The text stays in GBK bytes.
template <class TItems>
QByteArray DescribeConsoleItems(const TItems& items) {
    QByteArray out;
    for (int i = 0; i < items.ItemCount(); ++i) {
        const TConsoleItem item = items.Item(i);
        if (i > 0) out += item.ParagraphStart ? "\n" : "|";
        out += QByteArray::number(item.Style);
        if (item.LinkTag != 0) out += "#" + QByteArray::number(static_cast<qulonglong>(item.LinkTag));
        out += ":" + item.Text;
    }
    return out;
}
