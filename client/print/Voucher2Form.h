#pragma once

#include "print/PrintDesk.h"

#include <QByteArray>
#include <QString>

// The A4 itinerary's work without widgets: the server's itinerary XML for a ticket or booking, written with
// an XML declaration and a style-sheet instruction to 3in1/temp.xml in the client folder, then rendered
// through that style sheet to HTML for the window's browser.
class TVoucher2Form {
public:
    explicit TVoucher2Form(IPrintDesk& desk);

    struct TLanguage {
        QByteArray Language, Encoding, StyleSheet;  // all empty for an unknown text
    };
    struct TType {
        int Kind = 0;  // 0 for an unknown text
        QByteArray Prefix;
    };
    // "中文", "英文", "繁体" and "行程单电子客票", "行程单普通", "行程单PNR", without regard to case.
    static TLanguage ChooseLanguage(const QString& text);
    static TType ChooseType(const QString& text);
    // The file's bytes: declaration, style-sheet instruction and reply on one line, then a line break. The
    // reply is GBK; for big5 it is written in Big5, characters Big5 lacks escaped as XML allows where they
    // stand (see XmlToBig5).
    static QByteArray FileText(const QByteArray& reply, const QByteArray& encoding, const QByteArray& href);
    static QString TempFile();

    // Combo box and edit texts.
    QString VoucherType = QString::fromUtf8("行程单普通");
    QString Param2;
    QString Language = QString::fromUtf8("中文");
    QString Template = QString::fromUtf8("标准");

    // Fetches and writes the itinerary and renders it; true with Html (UTF-8) to show. Otherwise the agent
    // was told why and nothing is to be shown.
    bool Preview();
    QByteArray Html;

private:
    IPrintDesk& desk;
};
