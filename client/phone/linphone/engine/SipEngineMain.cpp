// qk-sipengine: the SIP engine of the desk's seat in a process of its own. The desk starts it with its end of
// a connected local socket and drives the user agent over it; the engine ends when the socket closes.
//
//   qk-sipengine --fd N [--use-files] [--play-file FILE] [--record-file FILE]
#include "phone/SipEngineServer.h"
#include "phone/linphone/LinphoneSipUserAgent.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    int descriptor = -1;
    LinphoneSipUserAgent::Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--fd" && hasValue)
            descriptor = arguments[++i].toInt();
        else if (argument == "--use-files")
            options.UseFiles = true;
        else if (argument == "--play-file" && hasValue)
            options.PlayFile = arguments[++i];
        else if (argument == "--record-file" && hasValue)
            options.RecordFile = arguments[++i];
        else {
            std::fprintf(stderr, "qk-sipengine: unknown argument %s\n", qPrintable(argument));
            return 2;
        }
    }
    if (descriptor < 0) {
        std::fprintf(stderr, "qk-sipengine: no --fd: the desk starts this program\n");
        return 2;
    }
    std::unique_ptr<LinphoneSipUserAgent> agent;
    try {
        agent = std::make_unique<LinphoneSipUserAgent>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qk-sipengine: %s\n", e.what());
        return 1;
    }
    SipEngineServer server(*agent);
    server.OnClosed = [] { QCoreApplication::quit(); };
    if (!server.Open(descriptor)) {
        std::fprintf(stderr, "qk-sipengine: descriptor %d is no connected socket\n", descriptor);
        return 2;
    }
    return app.exec();
}
