#pragma once

#include "phone/SipUserAgent.h"

#include <QString>

#include <memory>

// The desk's SIP user agent, with the engine in a process of its own: a fault of the engine (a hostile
// datagram can crash it) ends that process, never the desk. The process starts at the first Initialize,
// so the engine's libraries load only when a seat signs in. Each operation is a request over a local socket
// that the engine answers within a bound; the engine's events are handed to the listener on the main
// thread after the operation in progress returns. While the engine runs it is asked now and then whether it
// still answers, so that an engine that hangs between operations is noticed too. When the engine ends on
// its own or is ended as hung, the listener hears AgentFailed and the next Initialize starts a new one.
class SipEngineClient : public SipUserAgent {
public:
    struct Options {
        QString Program;  // the engine's program
        // Sound from and to wave files instead of the sound card.
        bool UseFiles = false;
        QString PlayFile;
        QString RecordFile;
        // How long an operation or a check waits for the engine before the engine counts as hung and is
        // ended.
        int ReplyWaitMs = 15000;
        // How long after an answered check the next one goes out.
        int CheckEveryMs = 5000;
    };

    explicit SipEngineClient(const Options& options);
    ~SipEngineClient() override;
    SipEngineClient(const SipEngineClient&) = delete;
    SipEngineClient& operator=(const SipEngineClient&) = delete;

    // The engine's program installed beside the running one.
    static QString DefaultProgram();
    // The engine's process while it runs, else 0.
    qint64 EngineProcessId() const;
    // The SIP port the engine listens on since the last Initialize that succeeded; 0 without an engine.
    int ListenPort() const;

    void SetListener(SipUserAgentListener* listener) override;
    int LastError() const override;
    QByteArray MyIP(const QByteArray& host) override;
    bool Initialize(const Account& account) override;
    void UnInitialize() override;
    bool OpenLine(int line, const QByteArray& rtpAddress, int rtpPort) override;
    bool RegisterToProxy(int lifetimeSeconds) override;
    void EnableKeepAlive(int seconds) override;
    void EnableEchoNoiseCancellation() override;
    QStringList InputDeviceNames() override;
    QStringList OutputDeviceNames() override;
    bool IsLineBusy(int line) override;
    bool Connect(int line, const QByteArray& user, int inputDevice, int outputDevice) override;
    bool Disconnect(int line) override;
    bool AcceptCall(int line, const QByteArray& callId, int inputDevice, int outputDevice) override;
    bool RejectCall(const QByteArray& callId) override;
    bool TransferCall(int line, const QByteArray& user) override;
    bool DigitDTMF(int line, const QByteArray& digit) override;
    bool SetSpkVolume(int volume) override;
    int GetSpkVolume() override;
    bool SetMicVolume(int volume) override;
    int GetMicVolume() override;
    bool SelectVoiceCodec(int codec) override;
    bool DeselectVoiceCodec(int codec) override;
    void EnableDonotDisturb() override;
    void DisableDonotDisturb() override;
    void PlayRing(const QString& waveFile) override;
    void StopRing() override;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
