/*
 * Appends every part to one list, leaving the path empty for a field and the value empty for a
 * file.
 */
#include "console/base/MultipartForm.h"

void TMultipartForm::AddField(const QByteArray& name, const QByteArray& value) {
    parts.append({name, value, QString(), QByteArray()});
}

void TMultipartForm::AddFile(const QByteArray& name, const QString& filePath, const QByteArray& contentType) {
    parts.append({name, QByteArray(), filePath, contentType});
}
