/*
 * Sets up the application's identity and Chinese texts at construction, then guards event
 * delivery. Each event passes through notify, where an exception from a handler is caught, logged
 * and shown, and the event loop carries on.
 */
#include "app/QKApplication.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/settings/ClientVersion.h"
#include "console/ui/console/MessageBoxes.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <exception>

TQKApplication::TQKApplication(int& argc, char** argv) : QApplication(argc, argv) {
    SetIdentity();
    UseChineseTexts();
}

void TQKApplication::SetIdentity() {
    // No display name: on X11 the toolkit appends it to every window title, and captions must read exactly
    // as the windows set them.
    setApplicationName(QString::fromLatin1(kProductName));
    setApplicationVersion(QString::fromLatin1(kClientVersion));
}

void TQKApplication::UseChineseTexts() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        // Parented to qApp, so an application object must exist before this static method is
        // called; the constructor's body meets that.
        auto* translator = new QTranslator(qApp);
        // The locale and "_" are joined to the name, giving files such as qtbase_zh_CN.qm. A
        // translator that loads nothing is deleted at once.
        if (translator->load(chinese, QString::fromLatin1(catalogue), "_", folder))
            installTranslator(translator);
        else
            delete translator;
    }
}

bool TQKApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportUnhandled(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportUnhandled(QStringLiteral("unknown error"));
    }
    // Reached only after an exception: the event is reported as not handled.
    return false;
}

void TQKApplication::ReportUnhandled(const QString& what) {
    if (MainLog) MainLog->WriteLine(QStringToGbk(QString::fromUtf8("错误:") + what));
    ShowMessageBox(nullptr, QMessageBox::Critical, QString::fromUtf8("错误"), what);
}
