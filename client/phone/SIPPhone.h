#pragma once

#include "phone/SipUserAgent.h"
#include "phone/VoipPhone.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QHostInfo;
class QTimer;

// The seat's phone over a SIP user agent: chooses the local ports, opens the voice line, picks the USB
// handset's sound devices, turns the agent's errors and events into the phone's boxes, status texts and
// events, and keeps the call fields current.
class TSIPPhone : public TVoipPhone, private SipUserAgentListener {
    Q_OBJECT
public:
    using AgentFactory = std::function<std::unique_ptr<SipUserAgent>()>;

    // The phone is usable when the factory gives an agent; a factory that fails or throws leaves it
    // unusable.
    explicit TSIPPhone(const AgentFactory& makeAgent, QObject* parent = nullptr);
    ~TSIPPhone() override;

    static constexpr int kFirstSipPort = 5060;
    static constexpr int kLastSipPort = 7000;
    static constexpr int kFirstRtpPort = 7000;
    static constexpr int kRtpPortStep = 2;
    static constexpr int kRtpAttempts = 1000;
    static constexpr int kLines = 7;
    static constexpr int kKeepAliveSeconds = 10;
    static constexpr int kReregisterSeconds = 60;
    static constexpr int kDtmfBufferLimit = 64;

    SipUserAgent* Agent() const { return agent.get(); }
    QStringList InputDevices;
    QStringList OutputDevices;
    int InputDevice = -1;
    int OutputDevice = -1;
    // How long a sign-out waits for the registrar before the seat counts as signed out.
    int LogoutTimeoutMs = 5000;
    // The ring of incoming calls; empty rings silently.
    QString RingFile;

    bool Login(const QByteArray& host, int port, const QByteArray& outboundProxy, int reserved,
               const QByteArray& displayName, const QByteArray& number, const QByteArray& password,
               int expire) override;
    bool Logout() override;
    bool Dial(const QByteArray& number) override;
    void HangUp() override;
    void Answer() override;
    void Reject() override;
    void Transfer(const QByteArray& number) override;
    void SendDTMF(const QByteArray& digit) override;
    void SetSpeakerVolume(int volume) override;
    void SetMicVolume(int volume) override;
    int GetSpeakerVolume() override;
    int GetMicVolume() override;
    void SetCodec(const QByteArray& codec) override;
    void Reregister() override;

    // The text of an agent error code; empty for codes without one.
    static QByteArray ErrorText(int code);
    // The From address text: display name (or the number when there is none) and the seat's address.
    QByteArray FromAddress() const;
    // A number the phone may dial: digits, '*', '#', '+', and letters, '.', '_', '-' of extensions.
    static bool IsDialableNumber(const QByteArray& number);
    // The registrar's address as the agent gets it: the host as given when it names a port, else the host
    // with the port (the default SIP port is left to the host's own records).
    static QByteArray RegistrarAddress(const QByteArray& host, int port);

private:
    void TryingToRegister() override;
    void SuccessToRegister() override;
    void FailToRegister() override;
    void TryingToUnRegister() override;
    void SuccessToUnRegister() override;
    void FailToUnRegister() override;
    void Connecting(int line) override;
    void FailToConnect(int line) override;
    void CallTransferAccepted(int line) override;
    void ProvisionalResponse(int line, int code, const QByteArray& reason) override;
    void RedirectionResponse(int line, int code, const QByteArray& reason) override;
    void RequestFailureResponse(int line, int code, const QByteArray& reason) override;
    void ServerFailureResponse(int line, int code, const QByteArray& reason) override;
    void GeneralFailureResponse(int line, int code, const QByteArray& reason) override;
    void IncomingCall(const QByteArray& callId, const QByteArray& displayName, const QByteArray& userName,
                      const QByteArray& from, const QByteArray& to) override;
    void IncomingCallRingingStart(const QByteArray& callId) override;
    void IncomingCallRingingStop(const QByteArray& callId) override;
    void SuccessToConnect(int line, const QByteArray& remoteAddress, int remotePort) override;
    void DisconnectCall(int line) override;
    void DTMFDigit(int line, const QByteArray& digit) override;
    void AgentFailed(const QByteArray& reason) override;

    // The first IPv4 address of a look-up's answer; empty, and logged, when there is none.
    QByteArray FirstIPv4Address(const QHostInfo& info, const QByteArray& name);
    // Goes on with the sign-in once the registrar's address is known; empty when its name did not resolve.
    void SignInTo(const QByteArray& registrarAddress, int expire);
    bool LoginSteps(int expire);
    int FirstFreeLine();
    void ShowAgentError(const QByteArray& caption);
    void ResponseStatus(int line, int code, const QByteArray& reason);
    void FinishLogout();
    void StopAgent();
    void StopRingWhenNoneRings();

    std::unique_ptr<SipUserAgent> agent;
    QTimer* logoutTimer = nullptr;
    bool initialized = false;
    bool logoutPending = false;
    // Counts sign-ins and sign-outs: a name look-up that comes back after either belongs to none.
    int signInGeneration = 0;
    QSet<QByteArray> ringingCalls;
};
