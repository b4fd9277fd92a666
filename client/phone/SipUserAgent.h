#pragma once

#include <QByteArray>
#include <QStringList>

// What the SIP phone hears from its user agent. Every event arrives on the main thread, never from inside
// a call into the agent. Lines are the agent's call slots 0 to 6; call ids are the SIP Call-IDs of
// incoming calls.
class SipUserAgentListener {
public:
    virtual ~SipUserAgentListener() = default;

    virtual void TryingToRegister() = 0;
    virtual void SuccessToRegister() = 0;
    virtual void FailToRegister() = 0;
    virtual void TryingToUnRegister() = 0;
    virtual void SuccessToUnRegister() = 0;
    virtual void FailToUnRegister() = 0;
    virtual void Connecting(int line) = 0;
    virtual void FailToConnect(int line) = 0;
    virtual void CallTransferAccepted(int line) = 0;
    // Final and provisional answers to our own call, by the class of their status code.
    virtual void ProvisionalResponse(int line, int code, const QByteArray& reason) = 0;
    virtual void RedirectionResponse(int line, int code, const QByteArray& reason) = 0;
    virtual void RequestFailureResponse(int line, int code, const QByteArray& reason) = 0;
    virtual void ServerFailureResponse(int line, int code, const QByteArray& reason) = 0;
    virtual void GeneralFailureResponse(int line, int code, const QByteArray& reason) = 0;
    virtual void IncomingCall(const QByteArray& callId, const QByteArray& displayName,
                              const QByteArray& userName, const QByteArray& from, const QByteArray& to) = 0;
    virtual void IncomingCallRingingStart(const QByteArray& callId) = 0;
    // An incoming call that was never answered has ended (the caller gave up, it was rejected or refused).
    virtual void IncomingCallRingingStop(const QByteArray& callId) = 0;
    virtual void SuccessToConnect(int line, const QByteArray& remoteAddress, int remotePort) = 0;
    virtual void DisconnectCall(int line) = 0;
    virtual void DTMFDigit(int line, const QByteArray& digit) = 0;
    // The agent's engine ended on its own (reason says how): its calls and registration are gone, and the
    // next Initialize starts it again.
    virtual void AgentFailed(const QByteArray& reason) = 0;
};

// The SIP user agent the SIP phone drives: signalling, media and sound devices. Operations run on the main
// thread; a failed one returns false and leaves its reason in LastError (the codes below).
class SipUserAgent {
public:
    enum Error {
        kNotLoggedIn = 10,
        kPortInUse = 11,
        kInitFailed = 13,
        kInputDevice = 14,
        kOutputDevice = 15,
        kInvalidUri = 22,
        kCodecNotSupported = 23,
        kConnectFailed = 25,
        kRegisterFailed = 26,
        kUnregisterFailed = 27,
        kDisconnectFailed = 28,
        kInvalidLine = 29,
        kLineBusy = 30,
        kLineNotOpen = 31,
        kInvalidCallId = 32,
        kInvalidValue = 33,
        kNotInVoiceSession = 34,
    };
    enum Codec { kGsm = 0, kIlbc = 1, kPcma = 2, kPcmu = 3 };

    struct Account {
        QByteArray ListenAddress;  // local address to listen on
        int ListenPort = 0;
        QByteArray DisplayName;  // of our From address
        QByteArray UserName;     // of our From address and the login id
        QByteArray Domain;       // the registrar (SIP proxy) host, optionally host:port
        QByteArray OutboundProxy;
        QByteArray Password;
        int Lines = 7;
        // The keep-alive period EnableKeepAlive switches on; the engine takes it only as it starts.
        int KeepAliveSeconds = 0;
    };

    virtual ~SipUserAgent() = default;

    virtual void SetListener(SipUserAgentListener* listener) = 0;
    virtual int LastError() const = 0;

    // The local address to use toward host.
    virtual QByteArray MyIP(const QByteArray& host) = 0;
    // Fails with kPortInUse when the listen port is taken.
    virtual bool Initialize(const Account& account) = 0;
    // Unregisters (reported by the unregister events) and stops the agent.
    virtual void UnInitialize() = 0;
    // Opens a voice line on an RTP port; kPortInUse when the port is taken.
    virtual bool OpenLine(int line, const QByteArray& rtpAddress, int rtpPort) = 0;
    virtual bool RegisterToProxy(int lifetimeSeconds) = 0;
    virtual void EnableKeepAlive(int seconds) = 0;
    virtual void EnableEchoNoiseCancellation() = 0;

    virtual QStringList InputDeviceNames() = 0;
    virtual QStringList OutputDeviceNames() = 0;

    virtual bool IsLineBusy(int line) = 0;
    // Calls user at the registrar's domain; the agent builds the address from the two parts.
    virtual bool Connect(int line, const QByteArray& user, int inputDevice, int outputDevice) = 0;
    virtual bool Disconnect(int line) = 0;
    virtual bool AcceptCall(int line, const QByteArray& callId, int inputDevice, int outputDevice) = 0;
    virtual bool RejectCall(const QByteArray& callId) = 0;
    virtual bool TransferCall(int line, const QByteArray& user) = 0;
    virtual bool DigitDTMF(int line, const QByteArray& digit) = 0;

    // Volumes 0 to 250.
    virtual bool SetSpkVolume(int volume) = 0;
    virtual int GetSpkVolume() = 0;
    virtual bool SetMicVolume(int volume) = 0;
    virtual int GetMicVolume() = 0;

    virtual bool SelectVoiceCodec(int codec) = 0;
    virtual bool DeselectVoiceCodec(int codec) = 0;

    // While on, a new incoming call is refused as busy.
    virtual void EnableDonotDisturb() = 0;
    virtual void DisableDonotDisturb() = 0;

    // The ring of an incoming call: a wave file played in a loop until stopped; an empty name rings silently.
    virtual void PlayRing(const QString& waveFile) = 0;
    virtual void StopRing() = 0;
};
