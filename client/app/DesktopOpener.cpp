/*
 * Starts the opener program for an address and turns the way it ends into a signal. Open returns
 * without waiting: apart from a missing program, which is reported before Open returns, the
 * outcome arrives through the process's own signals. Opened needs a normal exit with code 0; a
 * crash or another code becomes Failed with a readable reason.
 */
#include "app/DesktopOpener.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// xdg-open's exit codes.
QString ExitReason(const QString& program, int code) {
    switch (code) {
        case 1:
            return QString::fromUtf8("%1 不接受这个地址").arg(program);
        case 2:
            return QString::fromUtf8("文件不存在");
        case 3:
            return QString::fromUtf8("桌面上没有能打开它的程序（例如浏览器）");
        case 4:
            return QString::fromUtf8("打开它的程序没有成功");
        default:
            return QString::fromUtf8("%1 以代码 %2 结束").arg(program).arg(code);
    }
}

}  // namespace

TDesktopOpener::TDesktopOpener(QObject* parent) : QObject(parent) {}

void TDesktopOpener::Open(const QUrl& url) {
    const QString path = QStandardPaths::findExecutable(Program);
    if (path.isEmpty()) {
        emit Failed(url, QString::fromUtf8("没有安装打开程序 %1（Debian 软件包 xdg-utils）").arg(Program));
        return;
    }
    // Without a parent: a program the opener keeps running (a browser it waits for) must outlive the
    // window, and deleting a running QProcess would end it.
    auto* process = new QProcess;
    process->setProgram(path);
    // The address goes as one argument with no shell in between, so characters such as & or ; in
    // it are not interpreted.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::errorOccurred, this, [this, process, url](QProcess::ProcessError error) {
        // A process that fails to start never emits finished, so it is reported and released here.
        // A crash raises errorOccurred too, but finished follows it; handling both would report it
        // twice.
        if (error != QProcess::FailedToStart) return;
        emit Failed(url, QString::fromUtf8("%1 无法启动：%2").arg(Program, process->errorString()));
        process->deleteLater();
    });
    connect(process, &QProcess::finished, this, [this, process, url](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status == QProcess::NormalExit && code == 0)
            emit Opened(url);
        else
            emit Failed(url, status == QProcess::CrashExit ? QString::fromUtf8("%1 意外结束").arg(Program)
                                                           : ExitReason(Program, code));
    });
    process->start();
}
