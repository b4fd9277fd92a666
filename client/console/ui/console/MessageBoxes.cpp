#include "console/ui/console/MessageBoxes.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

namespace {

// Room for the frame's icon and buttons beside the caption, in lines of the caption's font.
constexpr int kFrameButtonsInLines = 8;

TMessageBoxHandler& Handler() {
    static TMessageBoxHandler handler;
    return handler;
}

// The frame cuts a caption wider than the box ("提示--支付成功" over a short text showed as "提… 功"):
// the box is made wide enough for its caption, in the bold face frames commonly use, and the frame's
// buttons.
void FitCaption(QMessageBox& box, const QString& caption) {
    auto* layout = qobject_cast<QGridLayout*>(box.layout());
    if (!layout) return;
    QFont font = box.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(caption) + kFrameButtonsInLines * metrics.height();
    layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                    layout->rowCount(), 0, 1, layout->columnCount());
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                           const QString& text, QMessageBox::StandardButtons buttons) {
    if (Handler()) return Handler()(parent, icon, caption, text, buttons);
    QMessageBox box(icon, caption, text, buttons, parent);
    // Texts come from the server too: never read as mark-up.
    box.setTextFormat(Qt::PlainText);
    FitCaption(box, caption);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    TMessageBoxHandler previous = Handler();
    Handler() = std::move(handler);
    return previous;
}
