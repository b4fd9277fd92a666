/*
 * Keeps the picture of a button, status pane, tray icon or tab page in step with its imageIndex
 * and iconIndex properties. FollowImageIndex attaches a follower that shows the current picture at
 * once and then watches the target's property changes; ShowImage picks the way to show it by the
 * target's type.
 */
#include "console/ui/console/ImageIndex.h"

#include <QAbstractButton>
#include <QDynamicPropertyChangeEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QTabWidget>

#include <algorithm>

namespace {

constexpr int kPaneImageSize = 16;

// A status pane shows its picture left of its text, in a label of its own so the text stays as it is.
QLabel* PaneImage(QLabel* pane) {
    // The label is found again by this name, so the pane's object name must not change between
    // calls. The pane must have no layout of its own when the label is first made.
    const QString name = pane->objectName() + "Image";
    if (auto* image = pane->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly)) return image;
    auto* image = new QLabel(pane);
    image->setObjectName(name);
    image->setFixedSize(kPaneImageSize, kPaneImageSize);
    auto* layout = new QHBoxLayout(pane);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->addWidget(image, 0, Qt::AlignLeft | Qt::AlignVCenter);
    layout->addStretch();
    // The 22 pixels hold the 2 pixel margin, the 16 pixel picture and a gap of 4 before the text.
    pane->setIndent(kPaneImageSize + 6);
    pane->setMinimumWidth(std::max(pane->minimumWidth(), kPaneImageSize + 6));
    return image;
}

// Buttons and labels are widgets too, so the page case has to come last. A null icon clears the
// picture of all but the tray icon.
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

// A child of its target, so it is freed together with it.
class TImageIndexFollower : public QObject {
public:
    TImageIndexFollower(QObject* target, TImageList images) : QObject(target), images(std::move(images)) {
        target->installEventFilter(this);
    }

    // A property that is not set leaves the present picture alone. If both are set, iconIndex is
    // shown last and wins.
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
                // Qt sends this event after the change, so the new value is read here; a removed
                // property reads as invalid and clears the picture.
                const QVariant index = watched->property(name);
                ShowImage(watched, index.isValid() ? images(index.toInt()) : QIcon());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TImageList images;
};

}  // namespace

// The target must not be null. Properties set before the filter was installed raised no event
// here, hence the first Show.
void FollowImageIndex(QObject* target, TImageList images) {
    auto* follower = new TImageIndexFollower(target, std::move(images));
    follower->Show(target);
}
