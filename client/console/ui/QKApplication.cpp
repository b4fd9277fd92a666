#include "QKApplication.h"

#include "ClientVersion.h"
#include "Gbk.h"
#include "Log.h"
#include "Main.h"
#include "MessageBoxes.h"

#include <QMessageBox>

#include <exception>

TQKApplication::TQKApplication(int& argc, char** argv) : QApplication(argc, argv) {
    SetIdentity();
}

void TQKApplication::SetIdentity() {
    // No display name: on X11 the toolkit appends it to every window title, and captions must read exactly
    // as the windows set them.
    setApplicationName(QString::fromLatin1(kProductName));
    setApplicationVersion(QString::fromLatin1(kClientVersion));
}

bool TQKApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportUnhandled(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportUnhandled(QStringLiteral("unknown error"));
    }
    return false;
}

void TQKApplication::ReportUnhandled(const QString& what) {
    if (MainLog) MainLog->WriteLine(QStringToGbk(QString::fromUtf8("错误:") + what));
    ShowMessageBox(nullptr, QMessageBox::Critical, QString::fromUtf8("错误"), what);
}
