/*
 * Checks two steps between a notice and a click: ReadNoticeMarkup cuts the text into pieces with
 * styles and link tags, and RouteNoticeLink decides what a tag does. A link's tag is its jump and
 * alt joined by a colon, and routing splits it at the first colon again. A command goes before a
 * tab, and what is neither goes outside.
 */
#include "chat/NoticeLink.h"
#include "chat/NoticeMarkup.h"
#include "console/base/Gbk.h"

#include <gtest/gtest.h>

namespace {

// "text|style|paragraph start and style|tag" for each piece.
QList<QByteArray> Describe(const QByteArray& markup) {
    QList<QByteArray> out;
    for (const TNoticePiece& p : ReadNoticeMarkup(markup))
        out << p.Text + "|" + QByteArray::number(p.TextStyle) + "|" +
                   (p.NewParagraph ? "new " + QByteArray::number(p.ParagraphStyle) : QByteArray("same")) +
                   "|" + p.Tag;
    return out;
}

TEST(NoticeMarkupTest, PiecesFollowTheMarkersAndBrokenMarkupShowsAsText) {
    // The text before a link and the text after the last one are pieces even when empty. In the
    // case of text, link, text, x opens a paragraph of style 2, the link stays in it, and y opens
    // a new one of style 1.
    const struct {
        const char* Name;
        QByteArray Markup;
        QList<QByteArray> Pieces;
    } cases[] = {
        {"no marker", "plain\r\ntext", {"plain\r\ntext|0|new 1|"}},
        {"empty", "", {"|0|new 1|"}},
        {"text, link, text",
         "x<a><href><jump>TEMP</jump><alt>a/b</alt></href><tag>shown</tag></a>y",
         {"x|1|new 2|", "shown|4|same|TEMP:a/b", "y|0|new 1|"}},
        {"two links",
         "<a><href><jump>A</jump><alt>1</alt></href><tag>one</tag></a>-<a><href><jump>B</jump><alt>2</alt>"
         "</href><tag>two</tag></a>",
         {"|1|new 2|", "one|4|same|A:1", "-|1|new 2|", "two|4|same|B:2", "|0|new 1|"}},
        // The jump and alt read before the scan stopped are dropped; the rest is plain text.
        {"unfinished link",
         "x<a><href><jump>TEMP</jump><alt>a</alt></href><tag>never closed",
         {"x|1|new 2|", "never closed|0|new 1|"}},
        {"markers in another case are text",
         "<A><HREF><JUMP>T</JUMP><ALT>a</ALT></HREF><TAG>t</TAG></A>",
         {"<A><HREF><JUMP>T</JUMP><ALT>a</ALT></HREF><TAG>t</TAG></A>|0|new 1|"}},
        {"console hint-only link is text",
         "<a><href><alt>h</alt></href><tag>t</tag></a>",
         {"<a><href><alt>h</alt></href><tag>t</tag></a>|0|new 1|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Describe(c.Markup), c.Pieces);
    }
}

TEST(NoticeLinkTest, RoutesCommandsTabsAndOutsideAddresses) {
    // Ends in a slash because it is put directly before an address. Only an address that starts
    // with http or https, in any case, is kept as it is, so even a file address turns into a path
    // under this base.
    const QByteArray base = "https://agency.example:8443/";
    const struct {
        QByteArray Tag;
        TNoticeLink::TKind Kind;
        QByteArray Tab;
        QByteArray Url;
        QByteArray Command;
    } cases[] = {
        {"TEMP:qkair/page.php?x=1", TNoticeLink::OpenInTab, "TEMP", base + "qkair/page.php?x=1", {}},
        {"userinfo:HTTP://other/p", TNoticeLink::OpenInTab, "USERINFO", "HTTP://other/p", {}},
        {"Remitter:https://x/y", TNoticeLink::OpenInTab, "REMITTER", "https://x/y", {}},
        {"DELIVERY:d", TNoticeLink::OpenInTab, "DELIVERY", base + "d", {}},
        {"MAIN:m", TNoticeLink::OpenInTab, "MAIN", base + "m", {}},
        {"MAIN:CMD://RT ABC123", TNoticeLink::RunCommand, {}, {}, "RT ABC123"},
        {":cmd://AV PEKSHA", TNoticeLink::RunCommand, {}, {}, "AV PEKSHA"},
        // Anything that is not one of the five tabs goes outside, always as a web address.
        {"OTHER:file:///etc/passwd", TNoticeLink::OpenOutside, {}, base + "file:///etc/passwd", {}},
        {"no colon at all", TNoticeLink::OpenOutside, {}, base + "no colon at all", {}},
        // Code 1 reads as a blank before the split.
        {"TEMP\x01x:p", TNoticeLink::OpenOutside, {}, base + "p", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tag.toStdString());
        // Tab names match in any case and come back in capitals. Fields that a kind does not use
        // stay empty: a command has neither tab nor address.
        const TNoticeLink link = RouteNoticeLink(c.Tag, base);
        EXPECT_EQ(link.Kind, c.Kind);
        EXPECT_EQ(link.Tab, c.Tab);
        EXPECT_EQ(link.Url, c.Url);
        EXPECT_EQ(link.Command, c.Command);
    }
    // The literal is split because b is a hexadecimal digit and would be read as part of the
    // escape before it. Each code 1 becomes a blank, the last one too.
    EXPECT_EQ(NoticeLinkTagText("a\x01"
                                "b\x01"),
              "a b ");
}

}  // namespace
