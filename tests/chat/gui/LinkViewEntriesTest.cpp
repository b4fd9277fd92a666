#include "chat/ui/LinkView.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

namespace {

QByteArray Entry(int n) {
    const QByteArray i = QByteArray::number(n);
    return "before" + i + "<a><href><jump>TEMP</jump><alt>page" + i + "</alt></href><tag>link" + i +
           "</tag></a>after" + i + ".";
}

// The bytes of text an entry shows.
qsizetype ShownBytes(int n) {
    const qsizetype digits = QByteArray::number(n).size();
    return 2 + digits + 6 + digits + 4 + digits + 5 + digits + 1;
}

void Add(TLinkView& view, int n) {
    view.BeginEntry();
    RenderLinkMarkup(&view, "[" + QByteArray::number(n) + "]");
    RenderLinkMarkup(&view, Entry(n));
}

}  // namespace

TEST(LinkViewEntries, TheOldestEntriesLeaveWholeWithTheirLinksAndTheRestStaysAsItWas) {
    const struct {
        int maxEntries;
        qsizetype maxBytes;
    } cases[] = {{4, 0}, {0, 400}, {1, 0}, {20, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxEntries);
        TLinkView reference(12);
        TLinkView view(12);
        view.SetMaxEntries(c.maxEntries, c.maxBytes);
        for (int n = 0; n < 50; ++n) Add(view, n);
        const int count = view.EntryCount();
        qsizetype bytes = 0;
        for (int n = 50 - count; n < 50; ++n) bytes += ShownBytes(n);
        // Within the bounds and a quarter more, and never trimmed below them.
        if (c.maxEntries > 0) EXPECT_LE(count, c.maxEntries + c.maxEntries / 4);
        if (c.maxBytes > 0) EXPECT_LE(bytes, c.maxBytes + c.maxBytes / 4);
        const bool oneMoreFits = (c.maxEntries == 0 || count + 1 <= c.maxEntries) &&
                                 (c.maxBytes == 0 || bytes + ShownBytes(49 - count) <= c.maxBytes);
        EXPECT_FALSE(oneMoreFits) << count;
        // What stays is exactly the same entries written into an empty view: the same text in the same
        // paragraphs, each in its own paragraph format (the bordered ones bordered), no empty one left on
        // top.
        for (int n = 50 - count; n < 50; ++n) Add(reference, n);
        EXPECT_EQ(view.toPlainText(), reference.toPlainText());
        ASSERT_EQ(view.document()->blockCount(), reference.document()->blockCount());
        for (QTextBlock kept = view.document()->begin(), written = reference.document()->begin();
             kept.isValid(); kept = kept.next(), written = written.next())
            EXPECT_EQ(kept.blockFormat(), written.blockFormat()) << kept.blockNumber();
    }
}

TEST(LinkViewEntries, WithoutABoundEverythingStays) {
    TLinkView view(9);
    for (int n = 0; n < 300; ++n) Add(view, n);
    EXPECT_EQ(view.EntryCount(), 300);
    EXPECT_TRUE(view.toPlainText().startsWith("[0]"));
}
