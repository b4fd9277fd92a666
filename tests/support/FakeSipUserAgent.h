#pragma once

#include "phone/SipUserAgent.h"

#include <QByteArrayList>
#include <QSet>
#include <QStringList>

#include <functional>

// A SIP user agent that answers from its settings and records what it was asked, for unit tests. Tests
// raise its events through Listener().
class TFakeSipUserAgent : public SipUserAgent {
public:
    // Settings.
    std::function<bool(int port)> SipPortBusy = [](int) { return false; };
    std::function<bool(int port)> RtpPortBusy = [](int) { return false; };
    int InitializeError = 0;  // a failure other than a busy port
    int OpenLineError = 0;
    bool RegisterResult = true;
    QSet<int> BusyLines;
    bool ConnectResult = true, DisconnectResult = true, AcceptResult = true, RejectResult = true,
         TransferResult = true;
    int FailureError = kLineNotOpen;  // LastError after a failed call operation
    QStringList Inputs, Outputs;
    QSet<int> SupportedCodecs = {kGsm, kPcma, kPcmu};
    QByteArray LocalAddress = "127.0.0.1";

    // Record.
    QByteArrayList Calls;      // one line per operation, e.g. "Connect 0 8005 -1 -1"
    QByteArrayList MyIPHosts;  // what the local address was asked toward
    Account LastAccount;
    int InitializeAttempts = 0;
    int OpenLineAttempts = 0;
    int LastRtpPort = 0;
    QSet<int> Codecs;  // selected codecs
    int SpeakerVolume = 0, MicVolume = 0;
    bool DoNotDisturb = false;
    QString Ring;  // the wave file ringing now
    bool Ringing = false;

    SipUserAgentListener* Listener() const { return listener; }

    void SetListener(SipUserAgentListener* l) override { listener = l; }
    int LastError() const override { return lastError; }
    QByteArray MyIP(const QByteArray& host) override;
    bool Initialize(const Account& account) override;
    void UnInitialize() override;
    bool OpenLine(int line, const QByteArray& rtpAddress, int rtpPort) override;
    bool RegisterToProxy(int lifetimeSeconds) override;
    void EnableKeepAlive(int seconds) override;
    void EnableEchoNoiseCancellation() override;
    QStringList InputDeviceNames() override { return Inputs; }
    QStringList OutputDeviceNames() override { return Outputs; }
    bool IsLineBusy(int line) override { return BusyLines.contains(line); }
    bool Connect(int line, const QByteArray& user, int inputDevice, int outputDevice) override;
    bool Disconnect(int line) override;
    bool AcceptCall(int line, const QByteArray& callId, int inputDevice, int outputDevice) override;
    bool RejectCall(const QByteArray& callId) override;
    bool TransferCall(int line, const QByteArray& user) override;
    bool DigitDTMF(int line, const QByteArray& digit) override;
    bool SetSpkVolume(int volume) override;
    int GetSpkVolume() override { return SpeakerVolume; }
    bool SetMicVolume(int volume) override;
    int GetMicVolume() override { return MicVolume; }
    bool SelectVoiceCodec(int codec) override;
    bool DeselectVoiceCodec(int codec) override;
    void EnableDonotDisturb() override { DoNotDisturb = true; }
    void DisableDonotDisturb() override { DoNotDisturb = false; }
    void PlayRing(const QString& waveFile) override;
    void StopRing() override;

private:
    bool Result(bool ok, const QByteArray& call);

    SipUserAgentListener* listener = nullptr;
    int lastError = 0;
};
