#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// The session log, read-only, decoded from GBK: a text viewer of the desktop would show the log's GBK bytes
// as garbage. A large log shows its newest part.
class TLogViewer : public QDialog {
    Q_OBJECT
public:
    explicit TLogViewer(QWidget* parent = nullptr);

    // Reads the file anew; false with the reason when it cannot be read.
    bool Load(const QString& path, QString& error);

    // The most of the log that is shown.
    static constexpr qint64 kShownBytes = 8 * 1024 * 1024;

    QPlainTextEdit* Text = nullptr;
};
