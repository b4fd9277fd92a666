#pragma once

#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "console/base/Gbk.h"
#include "console/settings/ClientVersion.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/console/MessageBoxes.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/gui/Desk.h"

#include <gtest/gtest.h>

#include <memory>

// The program's windows with a session against the testbed (demo delivery slips and car orders), slips
// printed to a PDF file of the client folder, message boxes recorded.
class TSlipWindowFixture : public ::testing::Test {
protected:
    // pdfName: the file in the client folder the slips are printed to.
    explicit TSlipWindowFixture(const char* pdfName) : pdfName(pdfName) {}

    void SetUp() override {
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        windows = CreateApplicationWindows();
        Setting.LOCAL_USER = "relay";
        Setting.LOCAL_PASSWORD.Value = "relay-demo";
        Setting.PRINT_PDF_FILE = QStringToGbk(folder.File(pdfName));
        session = &Desk()->Services().NewClientCmd("localhost", testbed.Port(), nullptr, nullptr);
        previous = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString&,
                                               const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        SetMessageBoxHandler(previous);
        // The main window frees the session it knows when it goes.
        Desk()->Services().FreeClientCmd();
        DestroyApplicationWindows(windows);
    }

    // The commands the testbed received for a relay action, in order.
    QList<QByteArray> Commands(const QByteArray& act) const {
        QList<QByteArray> commands;
        for (const TTestbedRequest& request : testbed.Requests())
            if (request.Target.endsWith("act=" + act)) commands.append(request.FormValue("cmd"));
        return commands;
    }

    const char* pdfName;
    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
    TQKClientCmd* session = nullptr;
    QStringList boxes;
    TMessageBoxHandler previous;
};
