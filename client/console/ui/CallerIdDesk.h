#pragma once

#include <QObject>

class TCallerHttpListener;
class TCallerLookup;
class TCallerUdpListener;
class TfrmMain;

// The call-centre listeners of a signed-in desk: the local HTTP listener and the UDP listener, with the
// customer lookups they ask for. Made at sign-in (caller method 0) and freed at sign-out.
class TCallerIdDesk : public QObject {
    Q_OBJECT
public:
    explicit TCallerIdDesk(TfrmMain& form);
    ~TCallerIdDesk() override;

    // Starts both listeners from the settings; false when any of it failed (what started keeps running).
    bool Start();

    TCallerHttpListener* HttpListener() const { return http; }
    TCallerUdpListener* UdpListener() const { return udp; }

private:
    // Looks the number up through the session and shows the notice; done runs once it is shown.
    void LookUpAndNotify(const QByteArray& number, std::function<void()> done);

    TfrmMain& form;
    TCallerHttpListener* http = nullptr;
    TCallerUdpListener* udp = nullptr;
    TCallerLookup* lookup = nullptr;
};

// Gives the main window's sign-in its caller-ID listeners (started at sign-in, freed at sign-out).
void InstallCallerIdListeners(TfrmMain& form);
