/*
 * Turns a TSDList into plain bytes to compare; a failed relay build is a non-fatal test failure,
 * so RelayText still returns.
 */
#include "support/SDListTexts.h"

#include <gtest/gtest.h>

QList<QByteArray> ElementTexts(const TSDList& list) {
    QList<QByteArray> texts;
    for (const QByteArray& line : list.Lines()) texts.append(TSDList::ElementText(line));
    return texts;
}

QByteArray RelayText(const TSDList& list, const QByteArray& separator, bool detailed) {
    QByteArray text;
    QByteArray error;
    EXPECT_TRUE(list.BuildRelayText(separator, detailed, text, error)) << error.constData();
    return text;
}
