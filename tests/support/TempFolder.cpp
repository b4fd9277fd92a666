#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TTempClientFolder::TTempClientFolder()
    : previousHome(qgetenv("QKCLIENT_HOME")), hadHome(qEnvironmentVariableIsSet("QKCLIENT_HOME")) {
    qputenv("QKCLIENT_HOME", QFile::encodeName(dir.path()));
}

TTempClientFolder::~TTempClientFolder() {
    if (hadHome)
        qputenv("QKCLIENT_HOME", previousHome);
    else
        qunsetenv("QKCLIENT_HOME");
}

void TTempClientFolder::Write(const QString& name, const QByteArray& content) const {
    QDir().mkpath(QFileInfo(File(name)).path());
    QFile f(File(name));
    if (f.open(QIODevice::WriteOnly)) f.write(content);
}

QByteArray TTempClientFolder::Read(const QString& name) const {
    QFile f(File(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
