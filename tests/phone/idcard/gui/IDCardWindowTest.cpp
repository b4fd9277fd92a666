/*
 * Runs the program's own windows against a testbed server and a fake card reader library, and
 * checks what the user sees, what the reader is asked and what reaches the server. FAKE_TERMB_CARD
 * decides how the next read turns out, and the reader's calls are read back from a log file.
 * Showing the card window reads a card at once, so whatever shapes that first read has to be set
 * before show(). An upload needs a session, which SignIn gets through the login window.
 */
#include "app/AppWindows.h"
#include "app/ClientServices.h"
#include "app/Login.h"
#include "console/base/Gbk.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/MessageBoxes.h"
#include "phone/ui/IDCardReader.h"
#include "phone/ui/Phone.h"
#include "support/TempFolder.h"
#include "support/Testbed.h"
#include "support/gui/Desk.h"
#include "support/gui/DeskParts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The program's windows against a testbed agency server, with the stand-in reader library in the program's
// folder answering as FAKE_TERMB_CARD says. Every message box is answered with OK and recorded.
class IDCardWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The testbed starts first because its port goes into the settings file, and that file has
        // to exist before the windows are created.
        ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
        folder.Write("QKClient.key", "IDCardK\n");
        folder.Write("QKClient.ini", "[QKCLIENT]\r\nDEFAULT_HOST=localhost\r\nDEFAULT_PORT=" +
                                         QByteArray::number(testbed.Port()) + "\r\n");
        qputenv("FAKE_TERMB_LOG", QFile::encodeName(folder.File("reader.log")));
        // The photo lies beside the test program and not in the temporary folder, so one left by
        // an earlier run would still be there.
        QFile::remove(PhotoFile());
        // Installed before any window exists: a real message box would wait for a click and hold
        // up the test.
        previous = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString&,
                                               const QString& text, QMessageBox::StandardButtons) {
            boxes << text;
            return QMessageBox::Ok;
        });
        windows = CreateApplicationWindows();
        Setting.LOCAL_USER = "relay";
        Setting.LOCAL_PASSWORD.Value = "relay-demo";
    }
    void TearDown() override {
        // The windows go while the handler is still in place, so a box shown during their
        // destruction is caught too. The handler writes to boxes and must not outlive the fixture.
        DestroyApplicationWindows(windows);
        SetMessageBoxHandler(previous);
        // Environment variables belong to the whole process and would otherwise decide how the
        // reader answers in the next test.
        for (const char* name : {"FAKE_TERMB_LOG", "FAKE_TERMB_CARD", "FAKE_TERMB_NAME"}) qunsetenv(name);
        QFile::remove(PhotoFile());
    }

    // Signs in as a user would, through the login form. The session is expected to stand when
    // click() returns, so no waiting is needed.
    void SignIn() {
        Desk()->show();
        frmLogin->show();
        frmLogin->User_ID->setText("demo");
        frmLogin->Passwd->setText("demo");
        frmLogin->btLogin->click();
        ASSERT_TRUE(Desk()->SignedIn());
    }
    static QString PhotoFile() { return QCoreApplication::applicationDirPath() + "/zp.bmp"; }
    QByteArrayList ReaderCalls() const {
        QByteArray text = folder.Read("reader.log");
        // Without this the final line break would add an empty last entry. An empty log is handled
        // separately below, since split would give one empty entry for it.
        if (text.endsWith('\n')) text.chop(1);
        return text.isEmpty() ? QByteArrayList() : text.split('\n');
    }
    QList<TTestbedRequest> Uploads() const {
        QList<TTestbedRequest> found;
        // Signing in and the browser pages also send requests to the testbed, so uploads are
        // picked out by their action.
        for (const TTestbedRequest& request : testbed.Requests())
            if (request.Target.contains("act=uploadidcard")) found << request;
        return found;
    }
    // The order has to match kHolder. It has the id number before the address, while the reader is
    // asked for the address first.
    QStringList ShownFields() const {
        QStringList shown;
        for (QLineEdit* edit : {frmIDCard->edName, frmIDCard->edSex, frmIDCard->edNation,
                                frmIDCard->edBirthday, frmIDCard->edIDNo, frmIDCard->edAddress,
                                frmIDCard->edDepartment, frmIDCard->edStartDate, frmIDCard->edEndDate})
            shown << edit->text();
        return shown;
    }
    // Files left anywhere in the client folder's temporary folder.
    QStringList TemporaryFiles() const {
        QStringList files;
        QDirIterator it(folder.File("temp"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        return files;
    }

    TTempClientFolder folder;
    TTestbed testbed;
    QList<QWidget*> windows;
    QStringList boxes;
    // The handler that was in force before the test, put back in TearDown.
    TMessageBoxHandler previous;
};

// The holder on the fake reader's full card, in the order of ShownFields.
const QStringList kHolder = {Utf8("张三"),
                             Utf8("男"),
                             Utf8("汉"),
                             "19800101",
                             "11010119800101001X",
                             Utf8("北京市东城区景山前街4号"),
                             Utf8("北京市公安局东城分局"),
                             "20100101",
                             "20300101"};

}  // namespace

TEST_F(IDCardWindowTest, TheToolBarButtonShowsTheWindowWhichReadsTheCardAtOnce) {
    // Has to be set before the click, because the window reads as soon as it is shown.
    qputenv("FAKE_TERMB_CARD", "no-port");
    ASSERT_TRUE(DeskPart<QToolButton>("btnIDCard")->isEnabled());
    DeskPart<QToolButton>("btnIDCard")->click();
    EXPECT_TRUE(frmIDCard->isVisible());
    EXPECT_EQ(frmIDCard->windowTitle(), Utf8("身份证识别"));
    EXPECT_EQ(boxes, QStringList{Utf8("打开串口失败!")});
    // 1001 is the port the window starts with. A port that did not open is not closed either, so
    // there is no CloseComm.
    EXPECT_EQ(ReaderCalls(), QByteArrayList{"InitComm 1001"});
    EXPECT_EQ(ShownFields(), QStringList(9, QString()));
    EXPECT_FALSE(frmIDCard->btnSave->isEnabled());
}

TEST_F(IDCardWindowTest, AFailedReadSaysWhyAndLeavesSavingOff) {
    const struct {
        const char* Mode;
        QString Box;  // empty: no box
        bool FieldsShown;
    } cases[] = {
        {"no-card", "", false},
        {"incomplete", Utf8("获取卡信息失败!"), false},
        {"no-photo", "Cannot open file \"" + PhotoFile() + "\". No such file or directory.", true},
    };
    frmIDCard->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        // A full read first: its photo must not be shown with what follows.
        qputenv("FAKE_TERMB_CARD", "full");
        frmIDCard->btnRead->click();
        ASSERT_TRUE(frmIDCard->btnSave->isEnabled());
        // Removes what earlier reads reported, so the box checked below comes from the failed
        // read.
        boxes.clear();

        qputenv("FAKE_TERMB_CARD", c.Mode);
        frmIDCard->btnRead->click();
        EXPECT_EQ(boxes, c.Box.isEmpty() ? QStringList() : QStringList{c.Box});
        EXPECT_EQ(ShownFields(), c.FieldsShown ? kHolder : QStringList(9, QString()));
        EXPECT_FALSE(frmIDCard->btnSave->isEnabled());
        EXPECT_TRUE(frmIDCard->Photo().isNull());
        EXPECT_TRUE(frmIDCard->imgPhoto->pixmap().isNull());
    }
    EXPECT_TRUE(Uploads().isEmpty());
}

TEST_F(IDCardWindowTest, WithoutTheReaderLibraryTheWindowSaysSo) {
    // The window looks for the library when it reads, so the folder has to be changed before
    // show() starts the first read.
    frmIDCard->LibraryFolders = {QK_TERMB_NONE_DIR};
    frmIDCard->show();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("libtermb.so")) << boxes[0].toStdString();
    // Without a library nothing can write to the reader's log, so it has to be empty.
    EXPECT_TRUE(ReaderCalls().isEmpty());
    EXPECT_FALSE(frmIDCard->btnSave->isEnabled());
}

TEST_F(IDCardWindowTest, AFullReadShowsTheHolderOpensTheCarOrdersAndUploadsTheCard) {
    SignIn();
    frmIDCard->show();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    // The port is read from its field at every read.
    frmIDCard->Edit10->setText("3");
    // show() has already read once with the first port. Emptying the log makes the first entry
    // belong to the read below.
    folder.Write("reader.log", "");
    frmIDCard->btnRead->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    EXPECT_EQ(ReaderCalls().first(), "InitComm 3");

    EXPECT_EQ(ShownFields(), kHolder);
    EXPECT_TRUE(frmIDCard->PhotoPanel->isVisible());
    EXPECT_EQ(frmIDCard->Photo().size(), QSize(102, 126));
    EXPECT_FALSE(frmIDCard->imgPhoto->pixmap().isNull());
    EXPECT_TRUE(frmIDCard->btnSave->isEnabled());
    // A successful read also brings the car orders to the front and searches them for the holder.
    // The name goes into the address as percent-encoded UTF-8: %E5%BC%A0 is the first character
    // and %E4%B8%89 the second.
    EXPECT_EQ(DeskPart<QTabWidget>("pgcMain")->currentWidget(), DeskPart<QWidget>("tabCar"));
    EXPECT_TRUE(Desk()->Services().BrowserCar->URL.endsWith("&drivername_q=%E5%BC%A0%E4%B8%89"))
        << Desk()->Services().BrowserCar->URL.data();

    // Saving twice sends the card twice.
    frmIDCard->btnSave->click();
    frmIDCard->btnSave->click();
    EXPECT_EQ(boxes, QStringList(2, Utf8("上传成功")));
    const QList<TTestbedRequest> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2);
    // The texts arrive as UTF-8 although the reader delivers GBK. The id type "NI" is not among
    // the fields read from the card.
    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"name", "张三"},
        {"sex", "男"},
        {"nation", "汉"},
        {"birthday", "19800101"},
        {"idtype", "NI"},
        {"idcardno", "11010119800101001X"},
        {"idcardaddress", "北京市东城区景山前街4号"},
        {"idcarddepartment", "北京市公安局东城分局"},
        {"idcardstartdate", "20100101"},
        {"idcardenddate", "20300101"},
    };
    const TTestbedRequest& upload = uploads.last();
    // One more than the fields: the photo comes last as a file part.
    ASSERT_EQ(upload.Parts.size(), expected.size() + 1);
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(upload.Parts[i].Name, expected[i].first);
        EXPECT_EQ(upload.Parts[i].Data, expected[i].second);
    }
    const TTestbedPart& file = upload.Parts.last();
    EXPECT_EQ(file.Name, "upload_file");
    EXPECT_EQ(file.FileName, "idcard.jpg");
    EXPECT_EQ(file.ContentType, "image/jpeg");
    // A JPEG file begins with these three bytes, so the bitmap from the reader was really
    // converted and not just renamed. The size below shows that no pixels were cut off.
    EXPECT_TRUE(file.Data.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage::fromData(file.Data, "JPEG").size(), QSize(102, 126));

    // The photo went out from a private file that is gone now; nothing was written beside the program.
    EXPECT_TRUE(TemporaryFiles().isEmpty()) << TemporaryFiles().join("\n").toStdString();
    EXPECT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/idcard.jpg"));
}

TEST_F(IDCardWindowTest, WithoutASessionTheCardIsReadButNotUploaded) {
    // FAKE_TERMB_CARD is not set here, and the fake reader then answers with the full card.
    frmIDCard->show();
    ASSERT_TRUE(frmIDCard->btnSave->isEnabled());
    EXPECT_EQ(ShownFields(), kHolder);
    frmIDCard->btnSave->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], Utf8("尚未登录，不能上传身份证信息!"));
    EXPECT_TRUE(Uploads().isEmpty());
    // The refusal comes without a photo file being left in the temporary folder.
    EXPECT_TRUE(TemporaryFiles().isEmpty());
}

TEST_F(IDCardWindowTest, ClosingTheMainWindowEndsTheProgramWhileTheCardWindowAndThePadAreOpen) {
    qputenv("FAKE_TERMB_CARD", "no-port");
    Desk()->show();
    frmIDCard->show();
    frmPhone->show();
    // The program's own loop, as main runs it; a loop still running long after the close is the fault.
    QTimer::singleShot(0, Desk(), [] { Desk()->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    // If the loop is still running after 60000 ms it ends with 1, so a hang shows up as a failed
    // comparison with 0.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(60000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(Desk()->isVisible());
}
