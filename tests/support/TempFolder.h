#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh client folder for one test: QKCLIENT_HOME points at it while the object lives.
class TTempClientFolder {
public:
    TTempClientFolder();
    ~TTempClientFolder();

    QString Path() const { return dir.path(); }
    QString File(const QString& name) const { return dir.path() + "/" + name; }
    void Write(const QString& name, const QByteArray& content) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir dir;
    QByteArray previousHome;
    bool hadHome;
};
