#pragma once

#include <QByteArray>
#include <QString>

// The chat log of one conversation: each message text as one entry in the log line format
// ("===yyyy-mm-dd hh:nn:ss===", the text), kept whole however long. The file is opened for each entry and
// closed again, so open tabs hold no file open, and created private to the agent (0600).
class TChatLog {
public:
    explicit TChatLog(const QString& path) : path(path) {}

    // False when the entry could not be written whole.
    bool Append(const QByteArray& text) const;
    QString Path() const { return path; }

private:
    QString path;
};
