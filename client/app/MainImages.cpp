#include "MainImages.h"

#include "GlobalSetting.h"
#include "Main.h"
#include "TrayIcon.h"

#include <QAbstractButton>
#include <QDynamicPropertyChangeEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kPaneImageSize = 16;
constexpr int kMsgDisconnectedImage = 2;
constexpr int kAvModeFirstImage = 20;
constexpr int kSeatSignedOutImage = 26;
constexpr int kUnlockedImage = 27;
constexpr int kChatTabNormalImage = 33;

QIcon ResourceIcon(const QString& path) {
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

// A status pane shows its picture left of its text, in a label of its own so the text stays as it is.
QLabel* PaneImage(QLabel* pane) {
    const QString name = pane->objectName() + "Image";
    if (auto* image = pane->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly)) return image;
    auto* image = new QLabel(pane);
    image->setObjectName(name);
    image->setFixedSize(kPaneImageSize, kPaneImageSize);
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->addWidget(image, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch();
    pane->setIndent(kPaneImageSize + 6);
    pane->setMinimumWidth(std::max(pane->minimumWidth(), kPaneImageSize + 6));
    return image;
}

void ShowImage(QObject* target, const QIcon& icon) {
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setIcon(icon);
    } else if (auto* pane = qobject_cast<QLabel*>(target)) {
        PaneImage(pane)->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kPaneImageSize, kPaneImageSize));
    } else if (auto* tray = qobject_cast<QSystemTrayIcon*>(target)) {
        // A tray icon without a picture would vanish from the tray.
        if (!icon.isNull()) tray->setIcon(icon);
    } else if (auto* page = qobject_cast<QWidget*>(target)) {
        // A page sits in the tab widget's stack.
        QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0) tabs->setTabIcon(tabs->indexOf(page), icon);
    }
}

class TImageIndexFollower : public QObject {
public:
    TImageIndexFollower(QObject* target, TImageList images) : QObject(target), images(std::move(images)) {
        target->installEventFilter(this);
    }

    void Show(QObject* target) {
        for (const char* name : {"imageIndex", "iconIndex"}) {
            const QVariant index = target->property(name);
            if (index.isValid()) ShowImage(target, images(index.toInt()));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DynamicPropertyChange) {
            const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
            if (name == "imageIndex" || name == "iconIndex") {
                const QVariant index = watched->property(name);
                ShowImage(watched, index.isValid() ? images(index.toInt()) : QIcon());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TImageList images;
};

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

void FollowImageIndex(QObject* target, TImageList images) {
    auto* follower = new TImageIndexFollower(target, std::move(images));
    follower->Show(target);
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
