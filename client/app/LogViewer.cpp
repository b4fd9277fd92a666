/*
 * Loads a log file, or only its tail when it is long, into a read-only text box. Each Load
 * replaces the text on success; on failure the earlier text and title stay.
 */
#include "app/LogViewer.h"

#include "console/base/Gbk.h"

#include <QFile>
#include <QFont>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

TLogViewer::TLogViewer(QWidget* parent) : QDialog(parent) {
    setObjectName("LogViewer");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 600);
    Text = new QPlainTextEdit(this);
    Text->setObjectName("LogText");
    Text->setReadOnly(true);
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text->setFont(QFont(QStringLiteral("monospace")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Text);
}

bool TLogViewer::Load(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QString note;
    const qint64 size = file.size();
    // For a file of 10,000,000 bytes reading starts at 1,611,392, leaving the last 8,388,608. If
    // the seek fails, note stays empty and the text is taken as starting at the file's beginning.
    if (size > kShownBytes && file.seek(size - kShownBytes))
        note = QString::fromUtf8("（日志有 %1 字节，这里只显示最后的部分；全文在 %2）\n").arg(size).arg(path);
    QByteArray content = file.read(kShownBytes);
    // read may return a short or empty array on an error, so the file's state is checked before
    // anything is shown.
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    // A cut part starts at its first whole line: a line break is never the second byte of a GBK character.
    if (!note.isEmpty()) content.remove(0, content.indexOf('\n') + 1);
    content.replace("\r\n", "\n");
    setWindowTitle(QString::fromUtf8("查看日志 - %1").arg(path));
    Text->setPlainText(note + GbkToQString(content));
    // Scrolls to the end, where the newest lines are.
    Text->verticalScrollBar()->setValue(Text->verticalScrollBar()->maximum());
    return true;
}
