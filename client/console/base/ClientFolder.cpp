#include "ClientFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

QString ChooseFolder() {
    const QString home = qEnvironmentVariable("QKCLIENT_HOME");
    if (!home.isEmpty()) return QDir(home).absolutePath();
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        if (::access(QFile::encodeName(programDir).constData(), W_OK) == 0) return programDir;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/qkclient";
}

}  // namespace

QString ClientFolder() {
    // Looked up each time: tests switch QKCLIENT_HOME between cases.
    const QString folder = ChooseFolder();
    QDir().mkpath(folder);
    return folder;
}

QString ClientPath(const QString& name) {
    return ClientFolder() + "/" + name;
}

QString EnsureClientSubfolder(const QString& name) {
    const QString path = ClientPath(name);
    QDir().mkpath(path);
    return path;
}
