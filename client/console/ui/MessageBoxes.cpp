/*
 * Shows message boxes through one replaceable handler, or through a modal QMessageBox while none
 * is set.
 */
#include "MessageBoxes.h"

namespace {

// A function-local static exists from its first use, so a handler can be set even during static
// initialisation.
TMessageBoxHandler& Handler() {
    static TMessageBoxHandler handler;
    return handler;
}

}  // namespace

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                           const QString& text, QMessageBox::StandardButtons buttons) {
    if (Handler()) return Handler()(parent, icon, caption, text, buttons);
    QMessageBox box(icon, caption, text, buttons, parent);
    // Texts come from the server too: never read as mark-up.
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Returns the former handler, possibly empty, so the caller can put it back.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler) {
    TMessageBoxHandler previous = Handler();
    Handler() = std::move(handler);
    return previous;
}
