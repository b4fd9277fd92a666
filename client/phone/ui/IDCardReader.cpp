/*
 * Reads an identity card through a reader library, shows the holder's details and photo, and
 * uploads both on request. Showing the window or pressing the read button starts ReadCard, which
 * fills the shared fields and hands over to ShowHolder. Only a photo that loads there enables
 * saving and opens the car orders for the holder. UploadCard then sends what the last read left in
 * fields and photo. BindToDesk has to come first for the orders and the upload, since both need
 * the desk's signed-in session.
 */
#include "phone/ui/IDCardReader.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/MultipartForm.h"
#include "console/base/Utf8Text.h"
#include "console/session/ClientSession.h"
#include "console/ui/console/MessageBoxes.h"
#include "phone/TermbLibrary.h"
#include "phone/ui/PhoneDesk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <exception>

TfrmIDCard* frmIDCard = nullptr;

namespace {

// Places one caption and its read-only edit on a row; the parent owns both. The caption sits 3
// pixels lower to line up with the taller edit: at y = 14 the edit spans 14 to 38 and the 18-pixel
// caption 17 to 35, both centred on 26.
QLineEdit* AddField(QWidget* parent, const char* name, const char* label, int y, int width) {
    auto* caption = new QLabel(Text(label), parent);
    caption->setGeometry(16, y + 3, 72, 18);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    edit->setGeometry(90, y, width, 24);
    return edit;
}

}  // namespace

TfrmIDCard::TfrmIDCard(QWidget* parent) : TSingleWindow("frmIDCard", "身份证识别", parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    // The children are placed by fixed coordinates with no layout, so the window must not be
    // resized.
    setFixedSize(484, 366);
    // A companion of the main window: closing the main window ends the program with this one open.
    setAttribute(Qt::WA_QuitOnClose, false);

    edName = AddField(this, "edName", "姓名：", 14, 220);
    edSex = AddField(this, "edSex", "性别：", 44, 220);
    edNation = AddField(this, "edNation", "民族：", 74, 220);
    edBirthday = AddField(this, "edBirthday", "生日：", 104, 220);
    edIDNo = AddField(this, "edIDNo", "号码：", 134, 220);
    edAddress = AddField(this, "edAddress", "住址：", 164, 378);
    edDepartment = AddField(this, "edDepartment", "签发机关", 194, 378);
    edStartDate = AddField(this, "edStartDate", "开始日期：", 224, 150);
    edEndDate = AddField(this, "edEndDate", "结束日期：", 254, 150);

    auto* portLabel = new QLabel(Text("端口号："), this);
    portLabel->setGeometry(16, 293, 72, 18);
    Edit10 = new QLineEdit(QStringLiteral("1001"), this);
    Edit10->setObjectName(QStringLiteral("Edit10"));
    Edit10->setGeometry(90, 290, 80, 24);
    auto* portHint = new QLabel(Text("(串口:1--16;USB:1001--1006)"), this);
    portHint->setGeometry(178, 293, 290, 18);

    PhotoPanel = new QFrame(this);
    PhotoPanel->setObjectName(QStringLiteral("PhotoPanel"));
    PhotoPanel->setFrameShape(QFrame::StyledPanel);
    PhotoPanel->setGeometry(330, 14, 124, 144);
    imgPhoto = new QLabel(PhotoPanel);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    // One pixel is left free on each side of the 124 by 144 panel, so the picture does not cover
    // the frame.
    imgPhoto->setGeometry(1, 1, 122, 142);
    imgPhoto->setScaledContents(true);
    PhotoPanel->hide();

    btnRead = new QPushButton(Text("读卡"), this);
    btnRead->setObjectName(QStringLiteral("btnRead"));
    btnRead->setGeometry(150, 326, 80, 28);
    btnSave = new QPushButton(Text("保存"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(254, 326, 80, 28);
    // Stays off until ShowHolder has loaded a photo.
    btnSave->setEnabled(false);
    connect(btnRead, &QPushButton::clicked, this, &TfrmIDCard::btnReadClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmIDCard::btnSaveClick);
}

TfrmIDCard::~TfrmIDCard() = default;

// Each show event starts a read without a click. Going through btnReadClick turns a std::exception
// into a message instead of letting it escape into Qt's event handling.
void TfrmIDCard::showEvent(QShowEvent* event) {
    TSingleWindow::showEvent(event);
    btnReadClick();
}

void TfrmIDCard::btnReadClick() {
    try {
        ReadCard();
    } catch (const std::exception& failure) {
        Say(QString::fromLocal8Bit(failure.what()));
    }
}

void TfrmIDCard::btnSaveClick() {
    try {
        UploadCard();
    } catch (const std::exception& failure) {
        Say(QString::fromLocal8Bit(failure.what()));
    }
}

void TfrmIDCard::Say(const QString& text) {
    ShowMessageBox(this, QMessageBox::Information, windowTitle(), text);
}

void TfrmIDCard::ReadCard() {
    // Switched off before anything can fail, so every early return below leaves saving disabled
    // and the previous holder's data cleared.
    btnSave->setEnabled(false);
    for (QLineEdit* edit :
         {edName, edSex, edNation, edBirthday, edIDNo, edAddress, edDepartment, edStartDate, edEndDate})
        edit->clear();
    imgPhoto->clear();
    photo = QImage();
    fields = TIDCardFields();
    // ShowHolder looks for the photo in this folder too, so it must be set before the read.
    programFolder = QCoreApplication::applicationDirPath();

    // The library object is kept between reads. Once loaded it is reused; after a failed load the
    // next read tries again.
    if (!library) library = std::make_unique<TTermbLibrary>();
    // LibraryFolders, when not empty, replaces the program folder as the place to search.
    if (!library->Loaded() &&
        !library->Load(LibraryFolders.isEmpty() ? QStringList{programFolder} : LibraryFolders)) {
        if (MainLog) MainLog->WriteLine("identity-card reader: " + library->Error());
        Say(Text("没有安装身份证读卡器程序库（libtermb.so）!"));
        return;
    }

    bool portOk = false;
    const int port = Edit10->text().trimmed().toInt(&portOk);
    // Empty or non-numeric text ends here with the same message as a port that cannot be opened; "
    // 1001 " is trimmed and accepted.
    if (!portOk) {
        Say(Text("打开串口失败!"));
        return;
    }
    switch (ReadIDCard(*library, port, programFolder, fields)) {
        case TIDCardReadResult::PortNotOpened:
            Say(Text("打开串口失败!"));
            return;
        // Ends silently, so opening the window with no card on the reader brings up no message.
        case TIDCardReadResult::NoCard:
            return;
        case TIDCardReadResult::FieldsIncomplete:
            Say(Text("获取卡信息失败!"));
            return;
        // Stopping here keeps the photo of an earlier card from being shown beside the new card's
        // details.
        case TIDCardReadResult::OldPhotoStays:
            Say(Text("无法删除上次读卡留下的照片文件 \"%1\"!")
                    .arg(QDir(programFolder).filePath(QString::fromLatin1(kIDCardPhotoFile))));
            return;
        case TIDCardReadResult::Read:
            break;
    }
    ShowHolder();
}

// Expects fields and programFolder from a successful read. The text is shown first, so a missing
// or unreadable photo still leaves the details visible, but saving stays off and no orders are
// opened.
void TfrmIDCard::ShowHolder() {
    const std::pair<QLineEdit*, const QByteArray*> shown[] = {
        {edName, &fields.Name},
        {edSex, &fields.Sex},
        {edNation, &fields.Nation},
        {edBirthday, &fields.Birthday},
        {edIDNo, &fields.IDCode},
        {edAddress, &fields.Address},
        {edDepartment, &fields.Department},
        {edStartDate, &fields.StartDate},
        {edEndDate, &fields.EndDate},
    };
    // The card's texts are kept as GBK bytes and converted for display only; fields itself stays
    // unchanged for the upload.
    for (const auto& [edit, text] : shown) edit->setText(GbkToQString(*text));

    const QString photoFile = QDir(programFolder).filePath(QString::fromLatin1(kIDCardPhotoFile));
    if (!QFile::exists(photoFile)) {
        Say(Text("Cannot open file \"%1\". No such file or directory.").arg(photoFile));
        return;
    }
    QImageReader reader(photoFile);
    QImage image = reader.read();
    if (image.isNull()) {
        Say(Text("Cannot load \"%1\": %2").arg(photoFile, reader.errorString()));
        return;
    }
    // Set only after the picture has decoded, so a non-null photo belongs to the details now
    // shown.
    photo = image;
    imgPhoto->setPixmap(QPixmap::fromImage(photo));
    PhotoPanel->show();
    btnSave->setEnabled(true);
    OpenCarOrders();
}

void TfrmIDCard::BindToDesk(IPhoneDesk& desk) {
    this->desk = &desk;
}

// Does nothing when no desk is bound or nobody is signed in. The name is passed on as the GBK
// bytes that were read.
void TfrmIDCard::OpenCarOrders() {
    if (desk && desk->SignedInSession()) desk->OpenCarOrders(fields.Name);
}

void TfrmIDCard::UploadCard() {
    // Null both for an unbound window and for a desk without a session; the user gets the same
    // message for either.
    TClientSession* session = desk ? desk->SignedInSession() : nullptr;
    if (!session) {
        Say(Text("尚未登录，不能上传身份证信息!"));
        return;
    }
    if (photo.isNull()) return;

    // The photo goes out from a private folder of its own, gone once the form is sent.
    QTemporaryDir folder(QDir(EnsureClientSubfolder("temp")).filePath("idcard-XXXXXX"));
    if (!folder.isValid()) {
        Say(Text("无法建立临时文件夹: %1").arg(folder.errorString()));
        return;
    }
    const QString jpegFile = folder.filePath(QString::fromLatin1(kIDCardUploadFile));
    QFile jpeg(jpegFile);
    // NewOnly refuses a file that already exists, and the permissions limit the photo to its
    // owner. The image is written only if the open succeeded, re-encoded from memory as JPEG at
    // quality 90.
    if (!jpeg.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        !photo.save(&jpeg, "JPEG", 90)) {
        Say(Text("无法保存照片文件 \"%1\": %2").arg(jpegFile, jpeg.errorString()));
        return;
    }
    // Closing flushes the buffered bytes, so the file is complete on disk before the form, which
    // is given only its path, is built and sent.
    jpeg.close();

    TMultipartForm form;
    BuildIDCardForm(fields, jpegFile, form);
    QByteArray reply;
    session->UploadIDCard(form, reply);
    Say(GbkToQString(reply));
}
