// qk-chatbed: the stand-in messaging server for the tests and the demo. Control lines on standard input
// (see testbed/README.md), events and answers on standard output.
#include "chat/ChatServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <unistd.h>
#include <csignal>
#include <cstdio>

namespace {

// A missing or non-string JSON value becomes an empty text.
QByteArray Gbk(const QJsonValue& value) {
    return Wire::Utf8ToGbk(value.toString().toUtf8());
}

// Appends the accounts of a JSON file to agents. On false, error holds the path and the reason,
// and nothing has been appended.
bool LoadAgents(const QString& path, QList<TChatAgent>& agents, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": " + file.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        error = path + ": " + parseError.errorString();
        return false;
    }
    // A file without an "agents" array loads successfully with no accounts.
    for (const QJsonValue& entry : doc.object().value("agents").toArray()) {
        const QJsonObject o = entry.toObject();
        TChatAgent agent;
        agent.Id = Gbk(o.value("id"));
        agent.Password = Gbk(o.value("password"));
        agent.Prefix = Gbk(o.value("prefix"));
        agent.Name = Gbk(o.value("name"));
        agent.Bot = o.value("bot").toBool();
        // A missing status counts as 9. TChatServer's constructor has the last word for agents
        // that are not bots.
        agent.Status = o.value("status").toInt(9);
        agent.Greeting = Gbk(o.value("greeting"));
        // Each friend is a two-element array, group first and id second, the order of the pairs in
        // Friends.
        for (const QJsonValue& f : o.value("friends").toArray())
            agent.Friends.append({Gbk(f.toArray().at(0)), Gbk(f.toArray().at(1))});
        agents.append(agent);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // _exit may be called from a signal handler, unlike exit. It runs no destructors and flushes
    // nothing, which costs no output since each line is flushed when printed.
    std::signal(SIGTERM, [](int) { _exit(0); });
    std::signal(SIGINT, [](int) { _exit(0); });
    QString data;
    QByteArray bind = "127.0.0.1";
    int port = 0;
    const QStringList args = app.arguments();
    // Options are read in pairs of name and value, so a last argument without a value is not
    // looked at.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--data")
            data = args[i + 1];
        else if (args[i] == "--port")
            port = args[i + 1].toInt();
        else if (args[i] == "--bind")
            bind = args[i + 1].toLatin1();
        else {
            std::fprintf(stderr, "usage: qk-chatbed --data FILE [--port N] [--bind ADDRESS]\n");
            return 2;
        }
    }
    QList<TChatAgent> agents;
    QString error;
    // Without --data the server starts with no accounts.
    if (!data.isEmpty() && !LoadAgents(data, agents, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TChatServer server(agents);
    if (!server.Listen(bind, port)) {
        std::fprintf(stderr, "cannot listen on %s:%d\n", bind.constData(), port);
        return 1;
    }

    QByteArray input;
    // Standard input is watched by the same event loop as the sockets, so a command never runs in
    // the middle of a packet.
    QSocketNotifier stdinNotifier(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&stdinNotifier, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        // Takes what is there, up to one chunk. If more is waiting, the notifier fires again.
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            // Standard input closed: the server keeps running until it is stopped.
            stdinNotifier.setEnabled(false);
            return;
        }
        // Only the new bytes are searched for the end of a line: a long line arrives in many chunks.
        qsizetype from = input.size();
        input.append(chunk, n);
        // One chunk may complete several lines. After the first is removed the search restarts at
        // the front, and an unfinished tail stays in input for the next chunk.
        for (qsizetype end = input.indexOf('\n', from); end >= 0; end = input.indexOf('\n')) {
            const QByteArray line = input.left(end).trimmed();
            input.remove(0, end + 1);
            if (!line.isEmpty()) {
                // Events raised by the command are printed before its answer. Blank lines get no
                // answer.
                std::printf("%s\n", server.Command(line).constData());
                std::fflush(stdout);
            }
            from = 0;
        }
    });

    // Printed only once the socket listens, so a reader can wait for this line before connecting,
    // and it tells the real port when 0 was asked for.
    std::printf("listening on %d\n", server.Port());
    std::fflush(stdout);
    return app.exec();
}
