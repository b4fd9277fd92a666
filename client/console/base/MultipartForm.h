#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A multipart/form-data body in the making: text fields and files, sent in the order they were added.
// Field values go out as the bytes given (the caller chooses GBK or UTF-8 per field).
class TMultipartForm {
public:
    struct TPart {
        QByteArray Name;
        QByteArray Value;  // the text of a field
        QString FilePath;  // set for a file part; its bytes are read when the form is sent
        QByteArray ContentType;
    };

    void AddField(const QByteArray& name, const QByteArray& value);
    void AddFile(const QByteArray& name, const QString& filePath, const QByteArray& contentType);
    const QList<TPart>& Parts() const { return parts; }

private:
    QList<TPart> parts;
};
