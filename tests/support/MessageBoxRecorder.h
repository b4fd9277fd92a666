#pragma once

#include "console/ui/console/MessageBoxes.h"

#include <QStringList>

// Answers every message box the program shows with OK and keeps it as "caption: text", from its making to
// its end; then the handler that was there before is back. For window tests (the program's libraries).
class TMessageBoxRecorder {
public:
    TMessageBoxRecorder() {
        previous = SetMessageBoxHandler([this](QWidget*, QMessageBox::Icon, const QString& caption,
                                               const QString& text, QMessageBox::StandardButtons) {
            Shown << caption + ": " + text;
            return QMessageBox::Ok;
        });
    }
    ~TMessageBoxRecorder() { SetMessageBoxHandler(previous); }
    TMessageBoxRecorder(const TMessageBoxRecorder&) = delete;
    TMessageBoxRecorder& operator=(const TMessageBoxRecorder&) = delete;

    QStringList Shown;

private:
    TMessageBoxHandler previous;
};
