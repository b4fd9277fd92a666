#include "Tinyproxy.h"

#include <QFile>

TTinyproxy::TTinyproxy(const QByteArray& user, const QByteArray& password, const QByteArray& outgoingAddress)
    : user(user), password(password), outgoingAddress(outgoingAddress) {}

bool TTinyproxy::Start() {
    // The free port may be taken between the probe and the start; a second try covers that.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port = FreeLoopbackPort();
        QFile config(dir.filePath("tinyproxy.conf"));
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        config.write("Port " + QByteArray::number(port) + "\nListen 127.0.0.1\nBind " + outgoingAddress +
                     "\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\nLogLevel Critical\nBasicAuth " + user +
                     " " + password + "\n");
        config.close();
        if (process.StartAndWaitForPort("/usr/bin/tinyproxy", {"-d", "-c", config.fileName()}, "127.0.0.1",
                                        port))
            return true;
    }
    return false;
}
