#pragma once

#include "phone/SipUserAgent.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The SIP user agent on liblinphone. The library is driven on the main thread: a timer iterates the core,
// and every callback of the library is turned into a listener event posted to the main thread, so no
// event runs inside the library. The core keeps no configuration file; its working files live in a
// temporary folder that goes with the agent.
class LinphoneSipUserAgent : public SipUserAgent {
public:
    struct Options {
        // Sound from and to wave files instead of the sound card (machines without one).
        bool UseFiles = false;
        QString PlayFile;    // what the other side hears when UseFiles is set
        QString RecordFile;  // where what we hear goes when UseFiles is set; empty: nowhere
    };

    LinphoneSipUserAgent();
    explicit LinphoneSipUserAgent(const Options& options);
    ~LinphoneSipUserAgent() override;
    LinphoneSipUserAgent(const LinphoneSipUserAgent&) = delete;
    LinphoneSipUserAgent& operator=(const LinphoneSipUserAgent&) = delete;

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
