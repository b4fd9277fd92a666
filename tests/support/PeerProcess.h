#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// A peer program a test starts on loopback and stops again (by its own process, never by name).
class TPeerProcess {
public:
    TPeerProcess() = default;
    ~TPeerProcess() { Stop(); }
    TPeerProcess(const TPeerProcess&) = delete;
    TPeerProcess& operator=(const TPeerProcess&) = delete;

    // Starts the program and waits until it accepts TCP connections on address:port.
    bool StartAndWaitForPort(const QString& program, const QStringList& arguments, const QByteArray& address,
                             int port);
    // Starts the program and waits for a line on its standard output that starts with prefix; the rest of
    // that line goes to rest.
    bool StartAndWaitForLine(const QString& program, const QStringList& arguments, const QByteArray& prefix,
                             QByteArray& rest);
    // Starts the program and waits until ready() holds.
    bool StartAndWaitUntil(const QString& program, const QStringList& arguments,
                           const std::function<bool()>& ready);
    void Stop();
    bool IsRunning() const { return process.state() != QProcess::NotRunning; }
    QString Error() const { return error; }

private:
    bool Launch(const QString& program, const QStringList& arguments);
    // Waits a moment for the program to end; true once it has.
    bool Ended();

    QProcess process;
    QString error;
};

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
int FreeLoopbackPort();
// True when something accepts TCP connections there now.
bool PortAcceptsConnections(const QByteArray& address, int port);
