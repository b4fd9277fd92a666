#include "support/Tinyproxy.h"

#include <QFile>

bool TTinyproxy::StartOn(int port) {
    QFile config(dir.filePath("tinyproxy.conf"));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    config.write("Port " + QByteArray::number(port) + "\nListen 127.0.0.1\nBind " + outgoingAddress +
                 "\nTimeout 60\nMaxClients 20\nAllow 127.0.0.1\nLogLevel Critical\nBasicAuth " + user + " " +
                 password + "\n");
    config.close();
    return process.StartAndWaitForPort("/usr/bin/tinyproxy", {"-d", "-c", config.fileName()}, "127.0.0.1",
                                       port);
}
