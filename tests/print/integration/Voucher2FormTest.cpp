/*
 * Follows the A4 itinerary from the agent's choices to the finished page. The type and language
 * texts select the relay command, the encoding and the style sheet; Preview sends the command,
 * writes the reply to 3in1/temp.xml in the client folder and renders it through the sheet into
 * Html. The tests read the command from the testbed, the file from the folder and the page from
 * the form. Choosing, composing the file text and transforming are also tested alone, without a
 * session.
 */
#include "print/ItineraryTransform.h"
#include "print/Voucher2Form.h"
#include "print/integration/PrintFixture.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace {

// The A4 itinerary form on the test desk against the testbed's demo itineraries, with our style sheets in
// the client folder's 3in1.
class Voucher2FormTest : public PrintFixture {
protected:
    // The base set-up must run first, because it starts the testbed and gives the desk its session
    // before a form is built on it. A sheet that can't be copied is a fatal failure, which ends
    // the set-up there and keeps the test body from running.
    void SetUp() override {
        PrintFixture::SetUp();
        QDir(folder.Path()).mkdir("3in1");
        const QDir sheets(QK_SOURCE_DIR "/client/print/3in1");
        for (const QString& name : sheets.entryList({"*.xsl"}))
            ASSERT_TRUE(QFile::copy(sheets.filePath(name), folder.File("3in1/" + name)));
        itinerary = std::make_unique<TVoucher2Form>(desk);
    }

    // The rendered page is read as UTF-8 whatever encoding temp.xml has, so the big5 cases compare
    // with the same kind of text as the gb2312 ones.
    QString Html() const { return QString::fromUtf8(itinerary->Html); }

    // As a member of the derived class it is destroyed before the base's desk and session, on
    // which it was built.
    std::unique_ptr<TVoucher2Form> itinerary;
};

// The QString counterpart of the fixture's G: choices and page text are compared as Unicode,
// message boxes as GBK bytes.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

TEST(Voucher2ChoiceTest, TextsChooseLanguageSheetKindAndPrefix) {
    const auto english = TVoucher2Form::ChooseLanguage(U("英文"));
    EXPECT_EQ(english.Language, "EN");
    EXPECT_EQ(english.Encoding, "gb2312");
    EXPECT_EQ(english.StyleSheet, "en.xsl");
    const auto traditional = TVoucher2Form::ChooseLanguage(U("繁体"));
    EXPECT_EQ(traditional.Language, "CN");
    EXPECT_EQ(traditional.Encoding, "big5");
    EXPECT_EQ(traditional.StyleSheet, "tn.xsl");
    // A language outside the choices gives an empty Language, not a default one.
    EXPECT_TRUE(TVoucher2Form::ChooseLanguage(U("日文")).Language.isEmpty());
    // The letters of the type match in either case. Its prefix goes in front of the language's
    // sheet name: ITINopen and en.xsl make ITINopenen.xsl.
    EXPECT_EQ(TVoucher2Form::ChooseType(U("行程单pnr")).Kind, 3);
    EXPECT_EQ(TVoucher2Form::ChooseType(U("行程单PNR")).Prefix, "ITINopen");
    EXPECT_EQ(TVoucher2Form::ChooseType(U("行程单电子客票")).Prefix, "ITINbsp");
    // Kind 0 is the answer for a text that names none of the kinds.
    EXPECT_EQ(TVoucher2Form::ChooseType(U("行程单")).Kind, 0);
}

TEST(Voucher2ChoiceTest, TheFileIsTheDeclarationTheInstructionAndTheReplyOnOneLine) {
    // The reply is GBK and the target gb2312, so 张 keeps its bytes D5 C5. The one line feed comes
    // after the reply, with none between the three parts.
    EXPECT_EQ(TVoucher2Form::FileText(G("<Response>张</Response>"), "gb2312", "ITINcn.xsl"),
              "<?xml version=\"1.0\" encoding=\"gb2312\"?><?xml-stylesheet type=\"text/xsl\" "
              "href=\"ITINcn.xsl\"?><Response>\xD5\xC5</Response>\n");
    // Big5 has 中 but not the simplified 张: that one is written as a character reference.
    EXPECT_EQ(TVoucher2Form::FileText(G("<Response>中张</Response>"), "big5", "ITINtn.xsl"),
              "<?xml version=\"1.0\" encoding=\"big5\"?><?xml-stylesheet type=\"text/xsl\" "
              "href=\"ITINtn.xsl\"?><Response>\xA4\xA4&#24352;</Response>\n");
}

TEST_F(Voucher2FormTest, EachKindAndLanguageIsWrittenAndRenderedThroughItsSheet) {
    // The ITIN commands carry both language and ET, and traditional Chinese also asks with
    // language=CN, so it differs from simplified only in encoding and sheet. OPENPNR carries
    // neither value; there the language shows in the sheet's name alone.
    const struct {
        const char *Type, *Language, *Param, *Command, *Head, *Title, *Name;
    } cases[] = {
        {"行程单普通", "中文", "7840000000001",
         "VOUCHERCMD:ITIN:TN/7840000000001,{system=tipB;language=CN;ET=N}",
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><?xml-stylesheet type=\"text/xsl\" "
         "href=\"ITINcn.xsl\"?>",
         "旅客行程单", "张三"},
        {"行程单电子客票", "英文", "7840000000001",
         "VOUCHERCMD:ITIN:TN/7840000000001,{system=tipB;language=EN;ET=Y}",
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><?xml-stylesheet type=\"text/xsl\" "
         "href=\"ITINbspen.xsl\"?>",
         "ITINERARY / E-TICKET RECEIPT", "ZHANG/SAN MR"},
        {"行程单PNR", "英文", "NCEFZ", "VOUCHERCMD:OPENPNR:NCEFZ,{system=tipB}",
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><?xml-stylesheet type=\"text/xsl\" "
         "href=\"ITINopenen.xsl\"?>",
         "BOOKING ITINERARY", "张三"},
        {"行程单电子客票", "繁体", "7840000000001",
         "VOUCHERCMD:ITIN:TN/7840000000001,{system=tipB;language=CN;ET=Y}",
         "<?xml version=\"1.0\" encoding=\"big5\"?><?xml-stylesheet type=\"text/xsl\" "
         "href=\"ITINbsptn.xsl\"?>",
         "航空運輸電子客票行程單", "张三"},
        {"行程单PNR", "中文", "NCEFZ", "VOUCHERCMD:OPENPNR:NCEFZ,{system=tipB}",
         "<?xml version=\"1.0\" encoding=\"gb2312\"?><?xml-stylesheet type=\"text/xsl\" "
         "href=\"ITINopencn.xsl\"?>",
         "旅客订座行程单", "李四"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        // One form serves all cases, and their sheet names all differ, so a temp.xml left over
        // from the case before would fail the check of its head.
        itinerary->VoucherType = U(c.Type);
        itinerary->Language = U(c.Language);
        itinerary->Param2 = c.Param;
        ASSERT_TRUE(itinerary->Preview())
            << (desk.Messages.isEmpty() ? "" : desk.Messages.last().second.data());
        EXPECT_EQ(Commands("vouchercmd").last(), c.Command);
        const QByteArray file = folder.Read("3in1/temp.xml");
        EXPECT_TRUE(file.startsWith(QByteArray(c.Head) + "<Response><Itinerary>"));
        EXPECT_TRUE(file.endsWith("</Response>\n"));
        EXPECT_EQ(file.count('\n'), 1);
        EXPECT_TRUE(Html().contains(U(c.Title)));
        EXPECT_TRUE(Html().contains(U(c.Name)));
        EXPECT_TRUE(Html().contains("CA1502"));
        // The ticket number 7840000000001 is printed as 784-0000000001, split after the first
        // three digits. It belongs on the ticket kinds; a PNR itinerary must not show it.
        EXPECT_EQ(Html().contains("784-0000000001"), QByteArray(c.Type) != "行程单PNR");
    }
    EXPECT_TRUE(desk.Messages.isEmpty());
}

TEST_F(Voucher2FormTest, TheTraditionalItineraryShowsSimplifiedCharactersInCDataAndNamesAsThemselves) {
    QJsonObject reply =
        ScriptedReply("qkair/index.php?ctl=client&act=vouchercmd",
                      U("<Response><Itinerary><PNR>AB12C</PNR><Passengers><Passenger><Name><![CDATA[张三 "
                        "<VIP>]]></Name></Passenger></Passengers><备注 说明=\"张\">简体</备注>"
                        "<Endorsement><![CDATA[不得签转]]></Endorsement></Itinerary></Response>"));
    reply["charset"] = "utf-8";  // itineraries come in UTF-8
    testbed.AddReply(reply);
    itinerary->Language = U("繁体");
    itinerary->Param2 = "7840000000001";
    ASSERT_TRUE(itinerary->Preview()) << (desk.Messages.isEmpty() ? "" : desk.Messages.last().second.data());
    EXPECT_TRUE(desk.Messages.isEmpty());
    EXPECT_TRUE(Html().contains(U("张三 &lt;VIP&gt;"))) << Html().toStdString();
    EXPECT_TRUE(Html().contains(U("不得签转")));
    EXPECT_FALSE(Html().contains("&amp;#"));
    // An escaped reference would appear as "&amp;#" and an unresolved one as "&#". Neither may
    // reach the page, which must hold the characters themselves.
    EXPECT_FALSE(Html().contains("&#"));
    const QByteArray file = folder.Read("3in1/temp.xml");
    // XML doesn't resolve character references inside CDATA, so 张, which Big5 lacks, is written
    // outside the section as &#24352;. The rest stays in CDATA: A4 54 is 三 in Big5, and <VIP>
    // needs no escaping there.
    EXPECT_TRUE(file.contains("<Name>&#24352;<![CDATA[\xA4\x54 <VIP>]]></Name>"));
    // A reference isn't allowed in an element name either, so the character is spelled by its code
    // point: 备 is U+5907 and becomes _x5907_.
    EXPECT_TRUE(file.contains("<_x5907_"));
}

TEST_F(Voucher2FormTest, ServerErrorsAndUnknownChoicesShowABoxAndWriteNothing) {
    itinerary->Param2 = "7840000000009";
    EXPECT_FALSE(itinerary->Preview());
    ASSERT_EQ(desk.Messages.size(), 1);
    EXPECT_EQ(desk.Messages[0].first, G("消息"));
    EXPECT_EQ(desk.Messages[0].second, G("票号不存在"));
    // No preview succeeded earlier in this test, so a missing file proves that the refused reply
    // was not written.
    EXPECT_FALSE(QFile::exists(folder.File("3in1/temp.xml")));

    itinerary->VoucherType = "X";
    EXPECT_FALSE(itinerary->Preview());
    // The count stays at one from the first preview: an unknown type is turned down before any
    // command is sent.
    EXPECT_EQ(Commands("vouchercmd").size(), 1);
    ASSERT_EQ(desk.Messages.size(), 2);
    EXPECT_EQ(desk.Messages[1].second, G("没有查到行程单 7840000000009"));
}

// An error reason alone does not make a reply a failure. This one also carries an itinerary, under
// a root in lower case, so the page is shown and no box appears.
TEST_F(Voucher2FormTest, ALowerCaseResponseWithAnErrorReasonIsStillShownAsXml) {
    Answer("vouchercmd",
           "<response><ErrorReason>partial</ErrorReason><Itinerary><PNR>AB12C</PNR>"
           "</Itinerary></response>");
    itinerary->Param2 = "1";
    ASSERT_TRUE(itinerary->Preview());
    EXPECT_TRUE(desk.Messages.isEmpty());
    EXPECT_TRUE(Html().contains("AB12C"));
}

TEST_F(Voucher2FormTest, WithoutThe3in1FolderThePreviewFailsWithTheReason) {
    // The set-up made this folder, so it is removed only now. The preview then fails at temp.xml,
    // which the box must name, and leaves Html empty.
    QDir(folder.File("3in1")).removeRecursively();
    itinerary->Param2 = "7840000000001";
    EXPECT_FALSE(itinerary->Preview());
    ASSERT_EQ(desk.Messages.size(), 1);
    EXPECT_TRUE(desk.Messages[0].second.contains("temp.xml"));
    EXPECT_TRUE(itinerary->Html.isEmpty());
}

TEST(ItineraryTransformTest, HostileDocumentsRenderInert) {
    const QString sheet = QK_SOURCE_DIR "/client/print/3in1/ITINcn.xsl";
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"gb2312\"?>";
    const struct {
        const char* Name;
        QByteArray Document;
    } cases[] = {
        {"external entity", head + "<!DOCTYPE Response [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                   "<Response><Itinerary><PNR>A&x;B</PNR></Itinerary></Response>"},
        {"internal entities",
         head + "<!DOCTYPE Response [<!ENTITY a \"LOL\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                "<Response><Itinerary><PNR>A&b;B</PNR></Itinerary></Response>"},
        {"script and markup as text",
         head + "<Response><Itinerary><PNR>A&lt;script&gt;alert(1)&lt;/script&gt;B</PNR>"
                "<script>alert(2)</script></Itinerary></Response>"},
        {"external DTD and XInclude",
         head + "<!DOCTYPE Response SYSTEM \"http://127.0.0.1:9/x.dtd\"><Response "
                "xmlns:xi=\"http://www.w3.org/2001/XInclude\"><Itinerary><PNR>AB</PNR>"
                "<xi:include href=\"file:///etc/passwd\" parse=\"text\"/></Itinerary></Response>"},
        {"its own style sheet", head + "<?xml-stylesheet type=\"text/xsl\" href=\"file:///etc/passwd\"?>"
                                       "<Response><Itinerary><PNR>AB</PNR></Itinerary></Response>"},
    };
    // Each document must still transform and show its PNR cell, which begins with A in all of
    // them. What it tries to bring in must stay out: "root:" would come from the named system file
    // and "LOL" from an expanded entity, so even internal entities must not expand. Script has to
    // be absent both as escaped text turned into markup and as an element. The sheet passed as an
    // argument is used, not the one a document names for itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QByteArray html;
        QString error;
        ASSERT_TRUE(TItineraryTransform::Transform(c.Document, "gb2312", sheet, html, error))
            << error.toStdString();
        EXPECT_FALSE(html.contains("root:"));
        EXPECT_FALSE(html.contains("LOL"));
        EXPECT_FALSE(html.contains("<script"));
        EXPECT_TRUE(html.contains("<td class=\"pnr\">A")) << html.constData();
    }

    QByteArray html;
    QString error;
    // Markup that isn't well formed must give false together with a reason; a sheet path that
    // doesn't exist must give false as well.
    EXPECT_FALSE(TItineraryTransform::Transform("<Response><unclosed></Response>", "", sheet, html, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(TItineraryTransform::Transform("<Response/>", "", "/no/such.xsl", html, error));
}
