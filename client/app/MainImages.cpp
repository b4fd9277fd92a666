#include "MainImages.h"

#include "GlobalSetting.h"
#include "Main.h"
#include "TrayIcon.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>

namespace {

constexpr int kMsgDisconnectedImage = 2;
constexpr int kAvModeFirstImage = 20;
constexpr int kSeatSignedOutImage = 26;
constexpr int kUnlockedImage = 27;
constexpr int kChatTabNormalImage = 33;

QIcon ResourceIcon(const QString& path) {
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

// A property set before anything followed it keeps its value; else the control starts with `index`.
void StartAt(QObject* target, const char* property, int index) {
    if (!target->property(property).isValid()) target->setProperty(property, index);
}

void ShowToolImage(QToolButton* button, const char* name) {
    button->setIcon(ToolImage(name));
}

}  // namespace

QIcon MainImage(int index) {
    if (index < 0) return {};
    return ResourceIcon(QStringLiteral(":/images/image%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon ToolImage(const char* name) {
    return ResourceIcon(QStringLiteral(":/images/%1.png").arg(QString::fromLatin1(name)));
}

void ShowMainImages(TfrmMain& main) {
    ShowToolImage(main.btnLogin, "login");
    ShowToolImage(main.btnLogout, "logout");
    ShowToolImage(main.btnRefresh, "refresh");
    ShowToolImage(main.btnBack, "back");
    ShowToolImage(main.btnNext, "forward");
    ShowToolImage(main.btnPrint1, "ticket");
    ShowToolImage(main.btnPrint2, "delivery");
    ShowToolImage(main.btnIDCard, "idcard");
    StartAt(main.btnAVMode, "imageIndex", kAvModeFirstImage + Setting.ENCODE);
    StartAt(main.TrayIcon, "iconIndex", kAvModeFirstImage + Setting.ENCODE);
    StartAt(main.btnMsg, "imageIndex", kMsgDisconnectedImage);
    StartAt(main.btnLock, "imageIndex", kUnlockedImage);
    StartAt(main.stbLock, "imageIndex", kUnlockedImage);
    StartAt(main.btnPhone, "imageIndex", kSeatSignedOutImage);
    StartAt(main.stbPhone, "imageIndex", kSeatSignedOutImage);
    StartAt(main.trayIconPhone, "imageIndex", kSeatSignedOutImage);
    StartAt(main.stbConnected, "imageIndex", 0);
    StartAt(main.tabChat, "imageIndex", kChatTabNormalImage);
    for (QObject* target : std::initializer_list<QObject*>{
             main.btnAVMode, main.btnMsg, main.btnLock, main.btnPhone, main.stbConnected, main.stbPhone,
             main.stbLock, main.tabChat, main.TrayIcon, main.trayIconPhone})
        FollowImageIndex(target, &MainImage);
    for (QToolButton* button :
         {main.btnLogin, main.btnLogout, main.btnRefresh, main.btnBack, main.btnNext, main.btnAVMode,
          main.btnPrint1, main.btnPrint2, main.btnMsg, main.btnLock, main.btnPhone, main.btnIDCard})
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}
