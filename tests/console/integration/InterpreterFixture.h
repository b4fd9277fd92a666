#pragma once

#include "console/base/TextUtil.h"
#include "console/integration/SessionFixture.h"
#include "console/pnr/AvResult.h"
#include "console/pnr/SDList.h"
#include "support/SDListTexts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <initializer_list>

// A session against the testbed with the relay's credentials, driven through ExecCommand. Each Run clears
// the recording console first and hands back the requests the command made.
class InterpreterFixture : public SessionFixture {
protected:
    static constexpr char kIndex[] = "/qkair/index.php?ctl=client&act=";

    void SetUp() override {
        SessionFixture::SetUp();
        Setting.LOCAL_USER = "relay";
        Setting.LOCAL_PASSWORD.Value = "relay-demo";
        session = NewSession();
    }

    // The requests of one command, oldest first.
    QList<TTestbedRequest> Run(const QByteArray& command) {
        const qsizetype before = testbed.Requests().size();
        console.Clear();
        session->ExecCommand(command);
        return testbed.Requests().mid(before);
    }

    // A reply for the route ("qkair/index.php?ctl=client&act=rt"), for commands that match cmdPattern when
    // one is given; later calls add further replies, tried in order.
    void Answer(const QByteArray& route, const QString& body, const QString& cmdPattern = {}) {
        QJsonObject reply = ScriptedReply(route, body);
        if (!cmdPattern.isEmpty()) reply["cmd"] = cmdPattern;
        testbed.AddReply(reply);
    }

    static QByteArray Route(const char* act) { return QByteArray(kIndex + 1) + act; }
    static QByteArray Target(const char* act) { return QByteArray(kIndex) + act; }

    // The style of the first console item that holds text; -1 when none does.
    int StyleOf(const QByteArray& text) const {
        for (const TConsoleItem& item : console.Items())
            if (item.Text.contains(text)) return item.Style;
        return -1;
    }

    // The highlighted text of the console without its line breaks (a long message is wrapped).
    QByteArray MessageText() const {
        QByteArray text;
        for (const TConsoleItem& item : console.Items())
            if (item.Style == 2) text += item.Text;
        return text;
    }

    // Element texts of the working PNR, in order.
    QList<QByteArray> Elements() const { return ElementTexts(*session->WorkingPnr); }
    QList<QByteArray> Lines() const { return session->WorkingPnr->Lines(); }

    std::unique_ptr<TQKClientCmd> session;
};

// Display lines joined by a line end.
inline QByteArray DisplayText(std::initializer_list<const char*> lines, const char* end = "\r") {
    QByteArray text;
    for (const char* line : lines) text += Utf8ToGbk(line) + end;
    return text;
}
