#pragma once

#include "console/base/Gbk.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "print/RecordingCanvas.h"
#include "print/VoucherForm.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>

inline QByteArray G(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// A print form's surroundings for tests: a session with the testbed, recording canvases, and the agent's
// answers to questions (Yes unless told otherwise). Texts are GBK.
class TTestPrintDesk : public IPrintDesk {
public:
    TClientSession* Session() override { return session; }
    void Message(const QByteArray& text, const QByteArray& caption) override {
        Messages.append({caption, text});
    }
    bool Ask(const QByteArray& text, const QByteArray& caption) override {
        Questions.append({caption, text});
        return AnswerYes;
    }
    void RefreshActiveTab() override { ++Refreshes; }
    std::shared_ptr<IPrintCanvas> NewCanvas() override {
        auto canvas = std::make_shared<TRecordingCanvas>(254, 254);
        if (PrepareCanvas) PrepareCanvas(*canvas);
        Canvases.append(canvas);
        return canvas;
    }
    void Log(const QByteArray& text) override { Logged.append(text); }
    void ShowPrintedTo(const QString& destination) override { PrintedTo.append(destination); }

    TQKClientCmd* session = nullptr;
    bool AnswerYes = true;
    std::function<void(TRecordingCanvas&)> PrepareCanvas;
    // Every canvas handed out, one a print job (254 dpi: one pixel is 0.1 mm).
    QList<std::shared_ptr<TRecordingCanvas>> Canvases;
    QList<QPair<QByteArray, QByteArray>> Messages;   // caption, text
    QList<QPair<QByteArray, QByteArray>> Questions;  // caption, text
    QList<QByteArray> Logged;
    QStringList PrintedTo;
    int Refreshes = 0;
};

// A session against the testbed (demo data: the receipts of orders 1001 to 1003, the delivery slips of 1001
// and 1002) with the relay's credentials, and a receipt form on the test desk.
class PrintFixture : public ::testing::Test {
protected:
    void SetUp() override {
        LoadSettings("QKClient.ini");
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        Setting.LOCAL_USER = "relay";
        Setting.LOCAL_PASSWORD.Value = "relay-demo";
        session =
            std::make_unique<TQKClientCmd>("localhost", testbed.Port(), nullptr, nullptr, kClientVersion);
        desk.session = session.get();
        form = std::make_unique<TVoucherForm>(desk);
    }

    // The commands of the relay requests to one act, oldest first.
    QList<QByteArray> Commands(const QByteArray& act) const {
        QList<QByteArray> commands;
        for (const TTestbedRequest& request : testbed.Requests())
            if (request.Target.endsWith("act=" + act)) commands.append(request.FormValue("cmd"));
        return commands;
    }

    // Answers the relay of one act with a text (GBK on the wire).
    void Answer(const QByteArray& act, const QString& body) {
        testbed.AddReply(ScriptedReply("qkair/index.php?ctl=client&act=" + act, body));
    }

    TTempClientFolder folder;
    TTestbed testbed;
    std::unique_ptr<TQKClientCmd> session;
    TTestPrintDesk desk;
    std::unique_ptr<TVoucherForm> form;
};
