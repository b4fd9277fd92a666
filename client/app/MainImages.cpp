#include "app/MainImages.h"

#include "app/Main.h"
#include "console/base/MainImageIndex.h"
#include "console/settings/GlobalSetting.h"
#include "console/ui/console/ImageIndex.h"
#include "console/ui/console/TrayIcon.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>

namespace {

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
    StartAt(main.btnAVMode, "imageIndex", ImageIndex::AvModeFirst + Setting.ENCODE);
    StartAt(main.TrayIcon, "iconIndex", ImageIndex::AvModeFirst + Setting.ENCODE);
    StartAt(main.btnMsg, "imageIndex", ImageIndex::MsgDisconnected);
    StartAt(main.btnLock, "imageIndex", ImageIndex::Unlocked);
    StartAt(main.stbLock, "imageIndex", ImageIndex::Unlocked);
    StartAt(main.btnPhone, "imageIndex", ImageIndex::SeatSignedOut);
    StartAt(main.stbPhone, "imageIndex", ImageIndex::SeatSignedOut);
    StartAt(main.trayIconPhone, "imageIndex", ImageIndex::SeatSignedOut);
    StartAt(main.stbConnected, "imageIndex", ImageIndex::Disconnected);
    StartAt(main.tabChat, "imageIndex", ImageIndex::ChatTabNormal);
    for (QObject* target : std::initializer_list<QObject*>{
             main.btnAVMode, main.btnMsg, main.btnLock, main.btnPhone, main.stbConnected, main.stbPhone,
             main.stbLock, main.tabChat, main.TrayIcon, main.trayIconPhone})
        FollowImageIndex(target, &MainImage);
    for (QToolButton* button :
         {main.btnLogin, main.btnLogout, main.btnRefresh, main.btnBack, main.btnNext, main.btnAVMode,
          main.btnPrint1, main.btnPrint2, main.btnMsg, main.btnLock, main.btnPhone, main.btnIDCard})
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}
