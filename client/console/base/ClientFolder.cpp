/*
 * Works out the client's folder anew on each call and builds paths below it. ClientPath and
 * EnsureClientSubfolder go through ClientFolder, so merely asking for a path also creates the
 * folder.
 */
#include "console/base/ClientFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ChooseFolder() {
    const QString home = qEnvironmentVariable("QKCLIENT_HOME");
    if (!home.isEmpty()) return QDir(home).absolutePath();
    // Qt knows the program's folder only once an application object exists; a call before that
    // falls through to the configuration folder, so the answer can change during start-up.
    if (QCoreApplication::instance()) {
        const QString programDir = QCoreApplication::applicationDirPath();
        if (::access(QFile::encodeName(programDir).constData(), W_OK) == 0) return programDir;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/qkclient";
}

}  // namespace

bool MakePrivatePath(const QString& path) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = QFileInfo(clean).path();
    // Parents are made first, as mkdir creates one level only. The root is its own parent, which
    // ends the recursion.
    if (parent != clean && !MakePrivatePath(parent)) return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0) return true;
    // Another process may have made it meanwhile.
    return QFileInfo(clean).isDir();
}

QString ClientFolder() {
    // Looked up each time: tests switch QKCLIENT_HOME between cases.
    const QString folder = ChooseFolder();
    MakePrivatePath(folder);
    return folder;
}

QString ClientPath(const QString& name) {
    return ClientFolder() + "/" + name;
}

QString EnsureClientSubfolder(const QString& name) {
    const QString path = ClientPath(name);
    MakePrivatePath(path);
    return path;
}
