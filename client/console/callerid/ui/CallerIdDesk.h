#pragma once

#include "console/callerid/CallerHttpListener.h"
#include "console/callerid/CallerLookup.h"

#include <QObject>

class TCallerUdpListener;
class ICallerDesk;

// The call-centre listeners of a signed-in desk: the local HTTP listener and the UDP listener, with the
// customer lookups they ask for. Made at sign-in (caller method 0) and freed at sign-out.
class TCallerIdDesk : public QObject {
    Q_OBJECT
public:
    explicit TCallerIdDesk(ICallerDesk& desk);
    ~TCallerIdDesk() override;

    // Starts both listeners from the settings; false when any of it failed (what started keeps running),
    // with the port that could not be taken in failedPort.
    bool Start(int& failedPort);

    TCallerHttpListener* HttpListener() const { return http; }
    TCallerUdpListener* UdpListener() const { return udp; }

private:
    // Looks the number up through the session and shows the notice; done runs once it is shown, or at once
    // with false when too many look-ups wait. A repeat of a number just shown shows nothing new.
    void LookUpAndNotify(const QByteArray& number, const TCallerHttpListener::TDone& done);
    // The notice of a look-up's answer: the customer's data, or the number alone after a failure.
    void Notify(const QByteArray& number, const TCallerLookup::TResult& result);

    ICallerDesk& desk;
    TCallerHttpListener* http = nullptr;
    TCallerUdpListener* udp = nullptr;
    TCallerLookup* lookup = nullptr;
    int dropped = 0;  // numbers refused since the look-ups last had room
};

// Gives the desk's sign-in its caller-ID listeners (started at sign-in, freed at sign-out).
void InstallCallerIdListeners(ICallerDesk& desk);
