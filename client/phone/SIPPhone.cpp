#include "phone/SIPPhone.h"

#include "console/base/Gbk.h"

#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTimer>

#include <exception>

namespace {

// The literals here are UTF-8 while the phone's texts are GBK, so Chinese text has to pass through
// this before it is shown or fired.
QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(QByteArray(utf8));
}

// Kept in UTF-8 and converted at each use; handing them on directly would mix two encodings.
const char* const kSoftwareError = "座席软件错误";
const char* const kNoFreeLine = "无空闲线路";

// Recognises a handset by its device name alone, in any letter case.
bool IsHandsetDevice(const QString& name) {
    return name.contains(QLatin1String("USB Phone"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("USB Audio"), Qt::CaseInsensitive);
}

// The host of "host", "host:port", "[address]" or "[address]:port", and the port when one is named.
void SplitHostAndPort(const QByteArray& text, QByteArray& host, QByteArray& port) {
    // The whole text is the default answer. An unbracketed IPv6 address has more than one colon,
    // fits neither branch and so stays whole, without a port.
    host = text;
    port.clear();
    if (text.startsWith('[')) {
        const qsizetype end = text.indexOf(']');
        // Without a closing bracket the text is left as it came.
        if (end < 0) return;
        host = text.mid(1, end - 1);
        // For "[x]:5070" the bracket ends at index 2: the host is "x", the rest ":5070", and the
        // port starts at index 4.
        if (text.mid(end + 1).startsWith(':')) port = text.mid(end + 2);
    } else if (text.count(':') == 1) {
        // Exactly one colon, as in "pbx:5070", which splits into "pbx" and "5070".
        const qsizetype colon = text.indexOf(':');
        host = text.left(colon);
        port = text.mid(colon + 1);
    }
}

// The index of the last handset device in the list, -1 when there is none.
int ChooseHandsetDevice(const QStringList& names) {
    // The loop does not stop at the first match: with handsets at 0 and 2 the result is 2.
    int chosen = -1;
    for (int i = 0; i < names.size(); ++i)
        if (IsHandsetDevice(names[i])) chosen = i;
    return chosen;
}

}  // namespace

// A factory that is empty, returns null or throws leaves the phone without an agent and Usable
// false; construction itself still succeeds, and the commands check for the agent.
TSIPPhone::TSIPPhone(const AgentFactory& makeAgent, QObject* parent) : TVoipPhone(parent) {
    logoutTimer = new QTimer(this);
    logoutTimer->setSingleShot(true);
    connect(logoutTimer, &QTimer::timeout, this, [this] {
        // The flag is tested again so that a sign-out already finished is not reported twice.
        if (logoutPending) FinishLogout();
    });
    try {
        if (makeAgent) agent = makeAgent();
    } catch (const std::exception& e) {
        WriteLog(QByteArray("SIP agent not created: ") + e.what());
        agent.reset();
    } catch (...) {
        agent.reset();
    }
    if (agent) agent->SetListener(this);
    Usable = agent != nullptr;
}

// Detaches first, so that the agent cannot report to a phone that is being destroyed.
TSIPPhone::~TSIPPhone() {
    if (agent) agent->SetListener(nullptr);
}

// Plain ASCII texts are the same bytes in GBK and need no conversion. A code not listed, 12 for
// instance, gives an empty text.
QByteArray TSIPPhone::ErrorText(int code) {
    switch (code) {
        case 10:
            return Gbk("未登录，请登录");
        case 11:
            return "Cann't open local communication port.";
        case 13:
            return "Fail to initialize VaxVoIP task window.";
        case 14:
            return "Cann't access Input/Mic device or device is already in use.";
        case 15:
            return "Cann't access Output/Speaker device or device is already in use.";
        case 16:
            return "Input/Mic device is not open.";
        case 17:
            return "Output/Speaker device is not open.";
        case 18:
            return "Your sound device does not support mic volume.";
        case 19:
            return "Your sound device does not support speaker volume.";
        case 20:
            return "Recording media initialization fail.";
        case 21:
            return "Cann't open the wave file.";
        case 22:
            return "Provided SIP URI is not valid.";
        case 23:
            return "Codec is not supported.";
        case 24:
            return "Error to create SDP (Session Description Protocol) request.";
        case 25:
            return "Error to create CONNECTION request. Please check the provided SIP URI is valid.";
        case 26:
            return "Error to create REGISTER request. Please check the provided SIP URI is valid.";
        case 27:
            return "Error to create UN-REGISTER request. Please check the provided SIP URI is valid.";
        case 28:
            return "Error to create DISCONNECT request.";
        case 29:
            return "Line No is not valid.";
        case 30:
            return Gbk("线路忙.");
        case 31:
            return Gbk("线路没有打开.");
        case 32:
            return "Invalid Call-Id.";
        case 33:
            return "Provided value is not valid.";
        case 34:
            return "Selected line is not in voice session.";
        case 35:
            return "Fail to read wave file.";
        case 36:
            return "Fail to write wave file.";
        case 37:
            return "Unsupported wave file format.";
        default:
            return {};
    }
}

// With display name "Desk", number "801" and host "pbx" this gives "Desk <sip:801@pbx>"; without a
// display name the number takes its place. Port is not added.
QByteArray TSIPPhone::FromAddress() const {
    return (DisplayName.isEmpty() ? Number : DisplayName) + " <sip:" + Number + "@" + Host + ">";
}

// Admits a fixed set of ASCII characters, so "@", ":", ";", spaces and line breaks cannot enter
// the address the agent is given. An empty number is refused too. The ranges are written out,
// which keeps the check independent of the locale.
bool TSIPPhone::IsDialableNumber(const QByteArray& number) {
    if (number.isEmpty()) return false;
    for (char c : number) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '*' || c == '#' || c == '+' || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// Adds the port only when the host names none and the port is within 1 to 65535 and is not
// kFirstSipPort; otherwise the host comes back unchanged. "pbx:5080" with port 5070 stays
// "pbx:5080". An IPv6 address is put in brackets, or its colons would run into the port's.
QByteArray TSIPPhone::RegistrarAddress(const QByteArray& host, int port) {
    QByteArray name, namedPort;
    SplitHostAndPort(host, name, namedPort);
    if (!namedPort.isEmpty() || name.isEmpty() || port <= 0 || port > 65535 || port == kFirstSipPort)
        return host;
    return (name.contains(':') ? "[" + name + "]" : name) + ":" + QByteArray::number(port);
}

// True means that the sign-in is under way, not that it succeeded: with a host name the lookup is
// still running, and in either case the outcome arrives through SuccessToRegister or
// FailToRegister.
bool TSIPPhone::Login(const QByteArray& host, int port, const QByteArray& outboundProxy, int reserved,
                      const QByteArray& displayName, const QByteArray& number, const QByteArray& password,
                      int expire) {
    if (!agent) return false;
    try {
        // Comes before everything else, so that a lookup still pending from an earlier sign-in is
        // already out of date.
        ++signInGeneration;
        // A second sign-in starts from a stopped agent.
        if (initialized) StopAgent();
        // The account is kept in members because LoginSteps may run only after this call has
        // returned, when the arguments are gone.
        Host = host;
        Port = port;
        OutboundProxy = outboundProxy;
        Reserved = reserved;
        DisplayName = displayName;
        Number = number;
        Password = password;
        RegistrationLost = false;
        const QByteArray registrar = RegistrarAddress(host, port);
        QByteArray name, registrarPort;
        SplitHostAndPort(registrar, name, registrarPort);
        // A literal address needs no lookup, so its sign-in steps run at once and their result is
        // returned.
        if (name.isEmpty() || !QHostAddress(QString::fromLatin1(name)).isNull()) {
            LocalIP = agent->MyIP(registrar);
            return LoginSteps(expire);
        }
        // A name is looked up away from this thread: a resolver that does not answer must not hold the
        // window. The sign-in goes on when the answer comes, unless another sign-in or a sign-out came first.
        // The answer's receiver lives until the answer, whatever becomes of the phone meanwhile.
        const int generation = signInGeneration;
        // The lookup answers with a bare address, so the port is kept aside to be put back behind
        // it.
        const QByteArray portSuffix = registrarPort.isEmpty() ? QByteArray() : ":" + registrarPort;
        auto* receiver = new QObject;
        const QPointer<TSIPPhone> phone(this);
        // Captures by value, as Login's locals are gone when this runs. The QPointer turns null if
        // the phone is destroyed first.
        QHostInfo::lookupHost(QString::fromLatin1(name), receiver, [=](const QHostInfo& info) {
            receiver->deleteLater();
            if (!phone || generation != phone->signInGeneration) return;
            const QByteArray address = phone->FirstIPv4Address(info, name);
            // After a failed lookup the address goes on empty, without the suffix, instead of as a
            // lone ":port".
            phone->SignInTo(address.isEmpty() ? address : address + portSuffix, expire);
        });
        return true;
    } catch (const std::exception& e) {
        WriteLog(QByteArray("SIP sign-in failed: ") + e.what());
    } catch (...) {
        WriteLog("SIP sign-in failed");
    }
    return false;
}

// Takes the first IPv4 address in the resolver's order. A name with only IPv6 addresses counts as
// not resolved, is logged and gives an empty result.
QByteArray TSIPPhone::FirstIPv4Address(const QHostInfo& info, const QByteArray& name) {
    for (const QHostAddress& found : info.addresses())
        if (found.protocol() == QAbstractSocket::IPv4Protocol) return found.toString().toLatin1();
    WriteLog("SIP registrar " + name + " not resolved: " + info.errorString().toUtf8());
    return {};
}

// Runs from the event loop, where no caller waits: exceptions end here in the log, and the result
// of LoginSteps is dropped because Login has already answered. The agent exists, since Login
// checked for it.
void TSIPPhone::SignInTo(const QByteArray& registrarAddress, int expire) {
    try {
        LocalIP = agent->MyIP(registrarAddress);
        LoginSteps(expire);
    } catch (const std::exception& e) {
        WriteLog(QByteArray("SIP sign-in failed: ") + e.what());
    } catch (...) {
        WriteLog("SIP sign-in failed");
    }
}

// The order matters: the agent must be running before a line can be opened, and the line is open
// before registration is requested. Each step that fails ends the sign-in.
bool TSIPPhone::LoginSteps(int expire) {
    SipUserAgent::Account account;
    account.ListenAddress = LocalIP;
    account.DisplayName = DisplayName.isEmpty() ? Number : DisplayName;
    account.UserName = Number;
    // Built from the host as given, not from the address that was looked up; that one serves only
    // to find LocalIP.
    account.Domain = RegistrarAddress(Host, Port);
    account.OutboundProxy = OutboundProxy;
    account.Password = Password;
    account.Lines = kLines;
    account.KeepAliveSeconds = kKeepAliveSeconds;

    bool started = false;
    // Only a port in use is worth another try with the next one; any other error would return on
    // every port, so it is shown and ends the sign-in.
    for (int port = kFirstSipPort; port <= kLastSipPort && !started; ++port) {
        account.ListenPort = port;
        if (agent->Initialize(account)) {
            started = true;
        } else if (agent->LastError() != SipUserAgent::kPortInUse) {
            ShowAgentError(Gbk(kSoftwareError));
            return false;
        }
    }
    if (!started) {
        ShowWarning("QKVOIP", Gbk("无法打开SIP通讯端口"));
        return false;
    }
    // Set as soon as the agent runs, even if a later step fails, so that the next Login or Logout
    // still shuts it down.
    initialized = true;

    bool lineOpen = false;
    int rtpPort = kFirstRtpPort;
    // Attempt n, counted from 0, tries kFirstRtpPort + n * kRtpPortStep. As with the SIP port,
    // only a port in use leads to another attempt.
    for (int attempt = 0; attempt < kRtpAttempts && !lineOpen; ++attempt, rtpPort += kRtpPortStep) {
        if (agent->OpenLine(0, LocalIP, rtpPort)) {
            lineOpen = true;
        } else if (agent->LastError() != SipUserAgent::kPortInUse) {
            ShowAgentError(Gbk(kSoftwareError));
            return false;
        }
    }
    if (!lineOpen) {
        ShowWarning("QKPHONE", Gbk("无法打开RTP通讯端口"));
        return false;
    }

    // This only puts the request to the agent; Logined changes when the reply is reported.
    if (!agent->RegisterToProxy(expire)) return false;
    agent->EnableKeepAlive(kKeepAliveSeconds);
    agent->EnableEchoNoiseCancellation();

    // The lists are read anew at each sign-in, so the indexes chosen from them fit the devices
    // present now. Without a handset the index is -1, and that is what Connect and AcceptCall
    // receive.
    InputDevices = agent->InputDeviceNames();
    OutputDevices = agent->OutputDeviceNames();
    InputDevice = ChooseHandsetDevice(InputDevices);
    OutputDevice = ChooseHandsetDevice(OutputDevices);
    return true;
}

// Stops the agent without telling the listeners. The flags are cleared before UnInitialize so that
// an unregistration reported from it does not pass the test in SuccessToUnRegister and fire a
// sign-out in the middle of a new sign-in. Needs an agent.
void TSIPPhone::StopAgent() {
    initialized = false;
    logoutPending = false;
    logoutTimer->stop();
    Logined = false;
    InCall = false;
    ringingCalls.clear();
    agent->UnInitialize();
}

bool TSIPPhone::Logout() {
    // Also cancels a sign-in whose name lookup has not answered yet.
    ++signInGeneration;
    InputDevices.clear();
    OutputDevices.clear();
    if (!agent || !initialized) {
        // There is nothing to unregister, so the sign-out is reported at once and the caller gets
        // its event here as well.
        FinishLogout();
        return true;
    }
    initialized = false;
    // Must be set before UnInitialize, which may report the result before it returns; the flag is
    // then already false again and the timer is not started.
    logoutPending = true;
    try {
        agent->UnInitialize();
        // The agent reports the unregistration; a registrar that never answers must not keep the seat
        // signed in for good.
        if (logoutPending) logoutTimer->start(LogoutTimeoutMs);
    } catch (...) {
        // An agent that throws will send no report, so the sign-out is completed here.
        FinishLogout();
    }
    return true;
}

// The common end of a sign-out, whether it was reported, failed, timed out or was forced by an
// engine failure. The event is fired last, so its handlers find the phone fully signed out.
void TSIPPhone::FinishLogout() {
    logoutPending = false;
    logoutTimer->stop();
    Logined = false;
    RegistrationLost = false;
    InCall = false;
    ringingCalls.clear();
    FireLogouted();
}

// Lines are tried from 0 upward; -1 means that all kLines are busy. The caller has checked that
// there is an agent.
int TSIPPhone::FirstFreeLine() {
    for (int line = 0; line < kLines; ++line)
        if (!agent->IsLineBusy(line)) return line;
    return -1;
}

// Reads the agent's last error, so call it straight after the failing call, before another one can
// replace that error.
void TSIPPhone::ShowAgentError(const QByteArray& caption) {
    ShowWarning(caption, ErrorText(agent->LastError()));
}

bool TSIPPhone::Dial(const QByteArray& number) {
    if (!agent) return false;
    if (!IsDialableNumber(number)) {
        ShowWarning("QKPHONE", ErrorText(SipUserAgent::kInvalidUri));
        return false;
    }
    const int line = FirstFreeLine();
    if (line < 0) {
        ShowWarning("QKPHONE", Gbk(kNoFreeLine));
        return false;
    }
    // Set before Connect, so that reports arriving while it runs find the right line and number.
    CurrentLine = line;
    RemoteNumber = number;
    if (agent->Connect(line, number, InputDevice, OutputDevice)) return true;
    ShowAgentError("QKPHONE");
    return false;
}

// LocalHangUp marks that this side ended the call. It is set only when the agent accepts the
// disconnect, and DisconnectCall clears it after its event.
void TSIPPhone::HangUp() {
    if (!agent) return;
    if (agent->Disconnect(CurrentLine))
        LocalHangUp = true;
    else
        ShowAgentError("QKPHONE");
    // Lifted even if the disconnect failed, so the seat can be called again.
    agent->DisableDonotDisturb();
}

// Picks up the call named by CallId, which the ringing reports set. CurrentLine does not change
// here but in SuccessToConnect, once the call stands.
void TSIPPhone::Answer() {
    if (!agent) return;
    const int line = FirstFreeLine();
    if (line < 0) {
        ShowWarning("QKPHONE", Gbk(kNoFreeLine));
        return;
    }
    if (agent->AcceptCall(line, CallId, InputDevice, OutputDevice)) {
        ringingCalls.remove(CallId);
        // Stops the ring whatever else is waiting, unlike Reject, because a conversation starts
        // now.
        agent->StopRing();
    } else {
        ShowAgentError("QKPHONE");
    }
}

void TSIPPhone::Reject() {
    if (!agent) return;
    if (agent->RejectCall(CallId)) {
        ringingCalls.remove(CallId);
        StopRingWhenNoneRings();
    } else {
        ShowAgentError("QKPHONE");
    }
}

void TSIPPhone::StopRingWhenNoneRings() {
    // Another call still waiting keeps the ring going.
    if (ringingCalls.isEmpty()) agent->StopRing();
}

// The number passes the same check as in Dial, since it too becomes part of a SIP address. The
// call transferred is the one on CurrentLine.
void TSIPPhone::Transfer(const QByteArray& number) {
    if (!agent) return;
    if (!IsDialableNumber(number)) {
        ShowWarning("QKPHONE", ErrorText(SipUserAgent::kInvalidUri));
        return;
    }
    if (!agent->TransferCall(CurrentLine, number)) ShowAgentError("QKPHONE");
}

void TSIPPhone::SendDTMF(const QByteArray& digit) {
    if (agent) agent->DigitDTMF(CurrentLine, digit);
}

void TSIPPhone::SetSpeakerVolume(int volume) {
    if (agent) agent->SetSpkVolume(volume);
}

void TSIPPhone::SetMicVolume(int volume) {
    if (agent) agent->SetMicVolume(volume);
}

// Without an agent the answer is 0, which a caller cannot tell from a volume turned right down.
int TSIPPhone::GetSpeakerVolume() {
    return agent ? agent->GetSpkVolume() : 0;
}

int TSIPPhone::GetMicVolume() {
    return agent ? agent->GetMicVolume() : 0;
}

void TSIPPhone::SetCodec(const QByteArray& codec) {
    if (!agent) return;
    // All four are deselected first, so that the one chosen below is the only one of them left.
    for (int c : {SipUserAgent::kGsm, SipUserAgent::kIlbc, SipUserAgent::kPcma, SipUserAgent::kPcmu})
        agent->DeselectVoiceCodec(c);
    const QByteArray name = codec.toUpper();
    // GSM is the choice for any name not matched below. Names are compared in upper case, so
    // "g711a" selects kPcma.
    int chosen = SipUserAgent::kGsm;
    if (name == "ILIBC")
        chosen = SipUserAgent::kIlbc;
    else if (name == "G711A")
        chosen = SipUserAgent::kPcma;
    else if (name == "G711U")
        chosen = SipUserAgent::kPcmu;
    if (agent->SelectVoiceCodec(chosen)) return;
    // Only iLBC has a fallback, as an agent may come without it; the log tells why another codec
    // is in use.
    if (chosen == SipUserAgent::kIlbc) {
        WriteLog("iLBC is not available; the phone uses GSM");
        agent->SelectVoiceCodec(SipUserAgent::kGsm);
    }
}

void TSIPPhone::Reregister() {
    if (agent) agent->RegisterToProxy(kReregisterSeconds);
}

void TSIPPhone::TryingToRegister() {
    FireMsged(Gbk("登录中....."));
}

// Fires the sign-in event only on the change from signed out to signed in. After a lost
// registration Logined is false, so a retry that gets through is announced again.
void TSIPPhone::SuccessToRegister() {
    if (Logined) return;  // a refresh of the registration
    Logined = true;
    RegistrationLost = false;
    FireLogined();
    FireMsged(Gbk("登录成功"));
}

void TSIPPhone::FailToRegister() {
    if (Logined) {
        // A refresh went unanswered: the seat is signed out until one of the agent's retries gets through.
        Logined = false;
        // Set before the event, so its handlers can tell a lost registration from a sign-out, for
        // which FinishLogout clears it.
        RegistrationLost = true;
        FireLogouted();
    }
    FireMsged(Gbk("登录失败"));
}

void TSIPPhone::TryingToUnRegister() {
    FireMsged(Gbk("退出中....."));
}

// The test ignores a report that comes after the timer has already ended the sign-out, or after
// StopAgent.
void TSIPPhone::SuccessToUnRegister() {
    if (logoutPending || Logined) FinishLogout();
}

// A refused unregistration still ends the sign-out; otherwise the seat would stay signed in until
// the timer ran out.
void TSIPPhone::FailToUnRegister() {
    FireMsged(Gbk("退出失败"));
    if (logoutPending) FinishLogout();
}

void TSIPPhone::Connecting(int) {
    FireMsged("Connecting.");
}

void TSIPPhone::FailToConnect(int line) {
    FireMsged(QByteArray::number(line + 1) + ": Fail to connect.");
}

void TSIPPhone::CallTransferAccepted(int line) {
    FireMsged("Line-" + QByteArray::number(line + 1) + ": Transfer accepted.");
}

void TSIPPhone::ResponseStatus(int line, int code, const QByteArray& reason) {
    FireMsged(QByteArray::number(line + 1) + ":" + QByteArray::number(code) + "-" + reason);
}

void TSIPPhone::ProvisionalResponse(int line, int code, const QByteArray& reason) {
    ResponseStatus(line, code, reason);
}

void TSIPPhone::RedirectionResponse(int line, int code, const QByteArray& reason) {
    ResponseStatus(line, code, reason);
}

void TSIPPhone::RequestFailureResponse(int line, int code, const QByteArray& reason) {
    ResponseStatus(line, code, reason);
}

void TSIPPhone::GeneralFailureResponse(int line, int code, const QByteArray& reason) {
    ResponseStatus(line, code, reason);
}

// Here only the reason is shown, without line or code, and 503 is put as the other party being
// busy.
void TSIPPhone::ServerFailureResponse(int, int code, const QByteArray& reason) {
    FireMsged(code == 503 ? Gbk("对方忙") : reason);
}

// The event goes out before RemoteNumber changes, so its handlers should take the caller from the
// arguments.
void TSIPPhone::IncomingCall(const QByteArray& callId, const QByteArray& displayName,
                             const QByteArray& userName, const QByteArray&, const QByteArray&) {
    FireCallIn(callId, displayName, userName);
    RemoteNumber = userName;
}

// Remembers the call by its id, so a repeated report does not count twice. If the ring file is
// unset or missing, the agent gets an empty name.
void TSIPPhone::IncomingCallRingingStart(const QByteArray& callId) {
    ringingCalls.insert(callId);
    agent->PlayRing(!RingFile.isEmpty() && QFile::exists(RingFile) ? RingFile : QString());
    CallId = callId;
}

void TSIPPhone::IncomingCallRingingStop(const QByteArray& callId) {
    CallId = callId;
    // Has to precede StopRingWhenNoneRings, which looks at what is left: with two calls waiting,
    // the end of one keeps the ring going. Removing an id that Answer or Reject already took out
    // does nothing.
    ringingCalls.remove(callId);
    FireCallInStop(callId);
    StopRingWhenNoneRings();
}

// Digits and the hang-up mark of an earlier call are cleared so that they do not leak into this
// one. Do-not-disturb holds off further calls until HangUp or DisconnectCall lifts it.
void TSIPPhone::SuccessToConnect(int line, const QByteArray&, int) {
    DTMFBuffer.clear();
    LocalHangUp = false;
    InCall = true;
    FireConnected();
    CurrentLine = line;
    agent->EnableDonotDisturb();
}

void TSIPPhone::DisconnectCall(int line) {
    DTMFBuffer.clear();
    // Fired before the flags are cleared, so handlers can still read from LocalHangUp which side
    // ended the call.
    FireHangUped(line);
    InCall = false;
    LocalHangUp = false;
    CurrentLine = 0;
    agent->DisableDonotDisturb();
}

void TSIPPhone::AgentFailed(const QByteArray& reason) {
    WriteLog("SIP engine failed: " + reason);
    // With this false the next Login does not try to stop the failed engine, and a Logout finishes
    // at once.
    initialized = false;
    CurrentLine = 0;
    DTMFBuffer.clear();
    FireMsged(Gbk(kSoftwareError));
    // The seat is signed out, its calls gone with the engine; signing in again starts a new engine.
    FinishLogout();
}

void TSIPPhone::DTMFDigit(int, const QByteArray& digit) {
    FireDTMFDigit(digit);
    // The star closes the string and is not part of it: "1", "2", "*" fires "12", and a star alone
    // fires an empty string. The buffer is copied and cleared before the event, so a handler finds
    // it ready for the next string.
    if (digit == "*") {
        const QByteArray digits = DTMFBuffer;
        DTMFBuffer.clear();
        FireDTMFString(digits);
    } else if (DTMFBuffer.size() + digit.size() <= kDtmfBufferLimit) {
        // Digits beyond kDtmfBufferLimit are left out of the string, though each was already
        // reported singly above.
        DTMFBuffer += digit;
    }
}
