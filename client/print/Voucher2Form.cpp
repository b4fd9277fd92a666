/*
 * Turns a ticket or booking number into an itinerary page in HTML. Preview maps the chosen texts
 * to a request kind, language, encoding and style sheet, fetches the XML, has FileText wrap it,
 * saves it and passes the same bytes to the transform. Each stage that fails tells the agent and
 * ends the run.
 */
#include "print/Voucher2Form.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/Regex.h"
#include "console/session/ClientSession.h"
#include "print/Big5Xml.h"
#include "print/ItineraryTransform.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

bool Same(const QString& text, const char* utf8) {
    return text.compare(QString::fromUtf8(utf8), Qt::CaseInsensitive) == 0;
}

}  // namespace

TVoucher2Form::TVoucher2Form(IPrintDesk& desk) : desk(desk) {}

TVoucher2Form::TLanguage TVoucher2Form::ChooseLanguage(const QString& text) {
    if (Same(text, "中文")) return {"CN", "gb2312", "cn.xsl"};
    if (Same(text, "英文")) return {"EN", "gb2312", "en.xsl"};
    // Traditional Chinese asks the server for the same CN text as 中文; only the encoding and the
    // style sheet differ.
    if (Same(text, "繁体")) return {"CN", "big5", "tn.xsl"};
    return {};
}

TVoucher2Form::TType TVoucher2Form::ChooseType(const QString& text) {
    if (Same(text, "行程单电子客票")) return {1, "ITINbsp"};
    if (Same(text, "行程单普通")) return {2, "ITIN"};
    if (Same(text, "行程单PNR")) return {3, "ITINopen"};
    return {};
}

QByteArray TVoucher2Form::FileText(const QByteArray& reply, const QByteArray& encoding,
                                   const QByteArray& href) {
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"" + encoding +
                            "\"?><?xml-stylesheet type=\"text/xsl\" href=\"" + href + "\"?>" + reply;
    if (encoding.compare("big5", Qt::CaseInsensitive) == 0) return XmlToBig5(GbkToQString(text)) + "\n";
    return text + "\n";
}

QString TVoucher2Form::TempFile() {
    return ClientPath("3in1/temp.xml");
}

bool TVoucher2Form::Preview() {
    // Cleared first, so a failed run cannot leave the previous itinerary on show.
    Html.clear();
    const QString file = TempFile();
    const TLanguage language = ChooseLanguage(Language);
    const TType type = ChooseType(VoucherType);
    // The two choices together name the sheet: 行程单普通 with 中文 gives ITINcn.xsl, 行程单电子客票 with 繁体
    // gives ITINbsptn.xsl.
    const QByteArray href = type.Prefix + language.StyleSheet;
    QByteArray reply;
    // An unknown type sends no request; the empty reply then ends in the not-found message below.
    if (type.Kind != 0) {
        TClientSession* session = desk.Session();
        if (!session) {
            desk.Message(Utf8ToGbk("请先登录系统！"), Utf8ToGbk("提示"));
            return false;
        }
        QByteArray utf8;
        session->VoucherCommand(type.Kind, QStringToGbk(Param2), language.Language, utf8);
        // The mark has to go before the conversion to GBK, or the reply would not begin with
        // <response> in the test below.
        if (utf8.startsWith(kBom)) utf8.remove(0, 3);
        reply = Utf8ToGbk(utf8);
    }
    // Ten characters are exactly the length of <response>, so only the opening tag is compared, in
    // either case. Anything else is taken as an error: its ErrorReason is shown, or else the whole
    // reply.
    if (!reply.left(10).toLower().startsWith("<response>")) {
        QByteArray message = GetTagValue("ErrorReason", reply);
        if (message.isEmpty()) message = reply;
        // No answer at all (or a failed request) must not leave the agent an empty box.
        if (message.isEmpty()) message = Utf8ToGbk("没有查到行程单 ") + QStringToGbk(Param2);
        desk.Message(message, Utf8ToGbk("消息"));
        return false;
    }

    const QByteArray text = FileText(reply, language.Encoding, href);
    QSaveFile out(file);
    // QSaveFile replaces the old temp.xml only on commit, so a failed write leaves the earlier
    // file whole.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        desk.Message(QStringToGbk(file + ": " + out.errorString()), Utf8ToGbk("消息"));
        return false;
    }
    QString error;
    const QString sheet = QFileInfo(file).absolutePath() + "/" + QString::fromLatin1(href);
    // Works on the bytes in memory, not on the saved file, but expects the style sheet in the
    // folder of temp.xml.
    if (!TItineraryTransform::Transform(text, language.Encoding, sheet, Html, error)) {
        desk.Log("A4 itinerary cannot be shown: " + QStringToGbk(error));
        desk.Message(Utf8ToGbk("行程单无法显示：") + QStringToGbk(error), Utf8ToGbk("消息"));
        return false;
    }
    return true;
}
