/*
 * Implements the SIP user agent interface without any network: operations consult the settings a
 * test has filled in, note themselves in Calls and set lastError. Initialize and OpenLine can fail
 * by a forced error or by a busy port, while the call operations share Result for their
 * bookkeeping. Volumes, codecs and the ring are plain state that tests read back.
 */
#include "support/FakeSipUserAgent.h"

QByteArray TFakeSipUserAgent::MyIP(const QByteArray& host) {
    MyIPHosts << host;
    return LocalAddress;
}

bool TFakeSipUserAgent::Initialize(const Account& account) {
    ++InitializeAttempts;
    LastAccount = account;
    // A forced error wins over the port check, so SipPortBusy is not even asked. Either failure
    // leaves Calls untouched; only InitializeAttempts and LastAccount show that the attempt was
    // made.
    if (InitializeError) {
        lastError = InitializeError;
        return false;
    }
    if (SipPortBusy(account.ListenPort)) {
        lastError = kPortInUse;
        return false;
    }
    Calls << "Initialize " + QByteArray::number(account.ListenPort);
    return true;
}

void TFakeSipUserAgent::UnInitialize() {
    Calls << "UnInitialize";
}

bool TFakeSipUserAgent::OpenLine(int line, const QByteArray&, int rtpPort) {
    ++OpenLineAttempts;
    // The port is kept before the checks, so a test that makes ports busy can see which one was
    // tried last.
    LastRtpPort = rtpPort;
    if (OpenLineError) {
        lastError = OpenLineError;
        return false;
    }
    if (RtpPortBusy(rtpPort)) {
        lastError = kPortInUse;
        return false;
    }
    Calls << "OpenLine " + QByteArray::number(line) + " " + QByteArray::number(rtpPort);
    return true;
}

bool TFakeSipUserAgent::RegisterToProxy(int lifetimeSeconds) {
    Calls << "RegisterToProxy " + QByteArray::number(lifetimeSeconds);
    lastError = RegisterResult ? 0 : int(kRegisterFailed);
    return RegisterResult;
}

void TFakeSipUserAgent::EnableKeepAlive(int seconds) {
    Calls << "EnableKeepAlive " + QByteArray::number(seconds);
}

void TFakeSipUserAgent::EnableEchoNoiseCancellation() {
    Calls << "EnableEchoNoiseCancellation";
}

// Records the call before its outcome counts, so refused call operations also appear in Calls,
// unlike a failed Initialize or OpenLine. Success resets lastError to 0.
bool TFakeSipUserAgent::Result(bool ok, const QByteArray& call) {
    Calls << call;
    lastError = ok ? 0 : FailureError;
    return ok;
}

bool TFakeSipUserAgent::Connect(int line, const QByteArray& user, int inputDevice, int outputDevice) {
    return Result(ConnectResult, "Connect " + QByteArray::number(line) + " " + user + " " +
                                     QByteArray::number(inputDevice) + " " +
                                     QByteArray::number(outputDevice));
}

bool TFakeSipUserAgent::Disconnect(int line) {
    return Result(DisconnectResult, "Disconnect " + QByteArray::number(line));
}

bool TFakeSipUserAgent::AcceptCall(int line, const QByteArray& callId, int inputDevice, int outputDevice) {
    return Result(AcceptResult, "AcceptCall " + QByteArray::number(line) + " " + callId + " " +
                                    QByteArray::number(inputDevice) + " " + QByteArray::number(outputDevice));
}

bool TFakeSipUserAgent::RejectCall(const QByteArray& callId) {
    return Result(RejectResult, "RejectCall " + callId);
}

bool TFakeSipUserAgent::TransferCall(int line, const QByteArray& user) {
    return Result(TransferResult, "TransferCall " + QByteArray::number(line) + " " + user);
}

bool TFakeSipUserAgent::DigitDTMF(int line, const QByteArray& digit) {
    return Result(true, "DigitDTMF " + QByteArray::number(line) + " " + digit);
}

bool TFakeSipUserAgent::SetSpkVolume(int volume) {
    SpeakerVolume = volume;
    return true;
}

bool TFakeSipUserAgent::SetMicVolume(int volume) {
    MicVolume = volume;
    return true;
}

bool TFakeSipUserAgent::SelectVoiceCodec(int codec) {
    // An unsupported codec leaves the selected set as it was.
    if (!SupportedCodecs.contains(codec)) {
        lastError = kCodecNotSupported;
        return false;
    }
    Codecs.insert(codec);
    return true;
}

bool TFakeSipUserAgent::DeselectVoiceCodec(int codec) {
    // Removing a codec that was not selected changes nothing and still counts as success.
    Codecs.remove(codec);
    return true;
}

void TFakeSipUserAgent::PlayRing(const QString& waveFile) {
    Ring = waveFile;
    Ringing = true;
}

void TFakeSipUserAgent::StopRing() {
    // Ring keeps the file name, so a test can still see what was played after the ringing stopped.
    Ringing = false;
}
