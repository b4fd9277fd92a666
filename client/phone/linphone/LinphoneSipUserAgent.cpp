/*
 * Runs one SIP account on a linphone core that lives from Initialize to StopCore. A timer iterates
 * the core, the core calls the Events object, and Impl turns those callbacks into listener calls
 * that Post queues. Outgoing calls are tracked by line; incoming ones by Call-ID until AcceptCall
 * gives them a line. Initialize comes first, RegisterToProxy signs in, and OpenLine must precede
 * Connect or AcceptCall on that line. Most commands return false on failure and leave the reason
 * in LastError; true often means only that the request went out, with the outcome following as an
 * event.
 */
#include "phone/linphone/LinphoneSipUserAgent.h"

#include "console/base/FreedHeap.h"
#include "console/base/Gbk.h"
#include "phone/SipAddress.h"

#include <QByteArrayList>
#include <QDir>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <linphone++/linphone.hh>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <exception>
#include <functional>
#include <map>

namespace {

// Lines are numbered 0 to 6. The number sizes the per-line arrays and is the call limit when the
// account names no line count.
constexpr int kLineCount = 7;
// The core does its network work and raises its callbacks from iterate, so this period, 50 passes
// a second, bounds how late an event is noticed.
constexpr int kIterateMs = 20;
// How long UnInitialize waits for the registrar's answer before the sign-out is reported as failed
// and the core is stopped anyway.
constexpr int kUnregisterWaitMs = 5000;

// True when nothing holds the UDP port on the address now. The library reports no busy port itself.
bool UdpPortFree(const QByteArray& address, int port) {
    // Port 0 is refused because bind would read it as any free port and succeed. The upper bound
    // also catches a port one past 65535, which OpenLine can ask about.
    if (port <= 0 || port > 65535) return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(quint16(port));
    if (::inet_pton(AF_INET, address.isEmpty() ? "0.0.0.0" : address.constData(), &sa.sin_addr) != 1) {
        ::close(fd);
        return false;
    }
    // A bind fails for an address this machine does not have as well as for a busy port, so false
    // means that the port cannot be used here.
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return free;
}

// Letters, digits and a few signs pass, so "8001" and "*72#" are accepted. A blank, "@", ":" or
// ";" is not, which keeps a dialled text from bringing its own host or parameters into the
// address. Empty is refused too.
bool IsUserPart(const QByteArray& user) {
    if (user.isEmpty()) return false;
    for (char c : user)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*' ||
              c == '#' || c == '+' || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The library's gains are in dB; the phone's volumes run 0 to 250 with 125 as unchanged.
float VolumeToDb(int volume) {
    // The logarithm of 0 is minus infinity, so silence is pinned to a fixed low gain.
    if (volume <= 0) return -60.0f;
    // 125 gives 0 dB, 250 about +6 dB and 25 about -14 dB. Even volume 1 gives about -42 dB, which
    // is still above the value used for 0.
    return float(20.0 * std::log10(double(volume) / 125.0));
}

}  // namespace

// All the agent's state. Nothing here is locked: commands, timers, queued events and the core's
// callbacks are expected on the one thread that owns context.
struct LinphoneSipUserAgent::Impl {
    struct Events;
    struct Ring;

    Options options;
    SipUserAgentListener* listener = nullptr;
    int lastError = 0;
    // Receiver of the queued calls and the timer slots. Qt discards what is still pending for it
    // when it is destroyed, so no queued lambda reaches a deleted Impl.
    QObject context;
    QTimer iterateTimer;
    QTimer unregisterTimer;
    // Declared before the factory and the core, so it is destroyed after them and its folder is
    // removed last.
    QTemporaryDir work;
    std::shared_ptr<linphone::Factory> factory;
    std::shared_ptr<linphone::Core> core;
    // Held here because StopCore has to hand the core the same object to remove it.
    std::shared_ptr<linphone::CoreListener> events;
    std::shared_ptr<linphone::Account> account;
    std::shared_ptr<linphone::AccountParams> accountParams;
    std::shared_ptr<linphone::Address> domainAddress;  // sip:registrar host[:port]
    std::shared_ptr<linphone::Player> ringPlayer;
    std::shared_ptr<linphone::PlayerListener> ringEvents;
    // The call on each line, null when the line is free. Use Ended to judge a line, since a call
    // may already be over while it is still stored.
    std::array<std::shared_ptr<linphone::Call>, kLineCount> lines{};
    // Lines that passed OpenLine. Connect and AcceptCall refuse the others, and StopCore closes
    // them all.
    std::array<bool, kLineCount> openLines{};
    // A call leaves the map when it is accepted or when it ends; RejectCall leaves the removal to
    // the end event.
    std::map<QByteArray, std::shared_ptr<linphone::Call>> ringing;  // incoming calls by Call-ID
    // The pointer serves only as an identity. The entry is erased when the call ends on its line,
    // so a later call at the same address does not inherit it.
    std::map<linphone::Call*, bool> transferReported;
    linphone::RegistrationState registration = linphone::RegistrationState::None;
    // Set by UnInitialize. While it is true, Cleared and Failed are read as the outcome of the
    // sign-out and lead to StopCore.
    bool unregistering = false;
    bool doNotDisturb = false;
    bool iterating = false;
    // Raised by each StopCore. Queued work remembers the number it was posted under and is dropped
    // when the number has moved on.
    quint64 generation = 0;
    // The volumes outlive the core, so one set before Initialize, or under an earlier core, is
    // applied to the next.
    int speakerVolume = 125;
    int micVolume = 125;

    bool Fail(int code) {
        lastError = code;
        return false;
    }
    bool Ok() {
        lastError = 0;
        return true;
    }

    // Hands an event to the listener on the main thread, after the library's callback has returned.
    // Events of an agent that has been stopped and started again are dropped.
    void Post(std::function<void(SipUserAgentListener*)> event) {
        // An event posted at generation 4 is dropped if StopCore has made it 5 by the time of
        // delivery. The listener is also read at delivery, so one cleared in between gets nothing.
        const quint64 posted = generation;
        QMetaObject::invokeMethod(
            &context,
            [this, posted, event = std::move(event)] {
                if (posted != generation || !listener) return;
                try {
                    event(listener);
                } catch (...) {
                    // A handler's failure must not unwind into the event loop.
                }
            },
            Qt::QueuedConnection);
    }

    void Iterate() {
        // If a callback runs an event loop, the timer can fire while iterate is still working; the
        // flag turns that nested call into nothing.
        if (iterating || !core) return;
        iterating = true;
        try {
            core->iterate();
        } catch (...) {
        }
        // Reached after an exception too. Were the flag left set, the core would not be iterated
        // again.
        iterating = false;
    }

    // Gives -1 for a call that has no line, such as an incoming one still ringing. The call must
    // not be null, because a free line holds null and would match.
    int LineOf(const std::shared_ptr<linphone::Call>& call) const {
        for (int i = 0; i < kLineCount; ++i)
            if (lines[i] == call) return i;
        return -1;
    }

    static bool Ended(const std::shared_ptr<linphone::Call>& call) {
        // An empty line counts as ended, so callers can test a line without a null check of their
        // own.
        if (!call) return true;
        const auto state = call->getState();
        return state == linphone::Call::State::End || state == linphone::Call::State::Released ||
               state == linphone::Call::State::Error;
    }

    // Gives null when there is no domain or the user part is not acceptable. It works on a clone,
    // so domainAddress keeps its host and port and stays without a user for the next call.
    std::shared_ptr<linphone::Address> UserAddress(const QByteArray& user) const {
        if (!domainAddress || !IsUserPart(user)) return nullptr;
        auto address = domainAddress->clone();
        if (address->setUsername(user.toStdString()) != 0) return nullptr;
        return address;
    }

    // The index counts only devices with the wanted capability, in the order DeviceNames lists
    // them, so a position in that list can be passed back. With a speaker, a microphone and a
    // headset that does both, recording index 1 is the headset. A negative or too large index
    // gives null.
    std::shared_ptr<linphone::AudioDevice> Device(int index,
                                                  linphone::AudioDevice::Capabilities capability) const {
        if (!core || index < 0) return nullptr;
        int i = 0;
        for (const auto& device : core->getExtendedAudioDevices()) {
            if (!device->hasCapability(capability)) continue;
            if (i++ == index) return device;
        }
        return nullptr;
    }

    QStringList DeviceNames(linphone::AudioDevice::Capabilities capability) const {
        QStringList names;
        if (!core) return names;
        for (const auto& device : core->getExtendedAudioDevices())
            if (device->hasCapability(capability)) names << QString::fromStdString(device->getDeviceName());
        return names;
    }

    // An index that matches no device leaves the core's current default in place. These are
    // defaults of the whole core, so they are set before a call is started or accepted.
    void UseDevices(int inputDevice, int outputDevice) {
        if (auto in = Device(inputDevice, linphone::AudioDevice::Capabilities::CapabilityRecord))
            core->setDefaultInputAudioDevice(in);
        if (auto out = Device(outputDevice, linphone::AudioDevice::Capabilities::CapabilityPlay))
            core->setDefaultOutputAudioDevice(out);
    }

    std::shared_ptr<linphone::PayloadType> Payload(int codec) const {
        const char* mime = codec == kGsm ? "GSM" : codec == kIlbc ? "iLBC" : codec == kPcma ? "PCMA" : "PCMU";
        // The line above falls through to PCMU for an unknown number as well, so the range has to
        // be tested before the name is used.
        if (codec < kGsm || codec > kPcmu || !core) return nullptr;
        for (const auto& payload : core->getAudioPayloadTypes())
            if (QByteArray::fromStdString(payload->getMimeType()).compare(mime, Qt::CaseInsensitive) == 0 &&
                payload->getClockRate() == 8000)
                return payload;
        return nullptr;
    }

    // Returns the agent to its state before Initialize and does no harm when there is no core. The
    // listener, the options, the volumes and the last error are kept.
    void StopCore() {
        unregisterTimer.stop();
        iterateTimer.stop();
        // Raised before the teardown, so events still waiting in the queue are out of date from
        // here on.
        ++generation;
        if (ringPlayer) ringPlayer->close();
        ringPlayer.reset();
        ringEvents.reset();
        if (core) {
            try {
                core->terminateAllCalls();
                // Removed before the stop, so that state changes during the shutdown no longer
                // reach Impl.
                core->removeListener(events);
                core->stop();
            } catch (...) {
            }
        }
        lines = {};
        openLines = {};
        ringing.clear();
        transferReported.clear();
        account.reset();
        accountParams.reset();
        domainAddress.reset();
        events.reset();
        // Let go after the calls, the account and the addresses that were used with it.
        core.reset();
        registration = linphone::RegistrationState::None;
        unregistering = false;
        doNotDisturb = false;
    }

    // Stops the core once the events posted so far have been delivered.
    void StopCoreLater() {
        // Queuing puts the stop behind the events already posted and outside any core callback now
        // running. If Initialize has replaced the core in between, the generation differs and the
        // new core is left alone.
        const quint64 posted = generation;
        QMetaObject::invokeMethod(
            &context,
            [this, posted] {
                if (posted == generation) StopCore();
            },
            Qt::QueuedConnection);
    }

    void RegistrationChanged(linphone::RegistrationState state);
    void CallStateChanged(const std::shared_ptr<linphone::Call>& call, linphone::Call::State state);
    void TransferStateChanged(const std::shared_ptr<linphone::Call>& call, linphone::Call::State state);
    void DtmfReceived(const std::shared_ptr<linphone::Call>& call, int dtmf);
};

// Passes the core's callbacks to Impl and keeps no state but an unowned pointer to it.
struct LinphoneSipUserAgent::Impl::Events : public linphone::CoreListener {
    explicit Events(Impl* owner) : impl(owner) {}
    void onAccountRegistrationStateChanged(const std::shared_ptr<linphone::Core>&,
                                           const std::shared_ptr<linphone::Account>& account,
                                           linphone::RegistrationState state, const std::string&) override {
        // A state change of another account is ignored. RegisterToProxy stores its account before
        // adding it to the core, so even the first change is recognised.
        if (account == impl->account) impl->RegistrationChanged(state);
    }
    void onCallStateChanged(const std::shared_ptr<linphone::Core>&,
                            const std::shared_ptr<linphone::Call>& call, linphone::Call::State state,
                            const std::string&) override {
        impl->CallStateChanged(call, state);
    }
    void onTransferStateChanged(const std::shared_ptr<linphone::Core>&,
                                const std::shared_ptr<linphone::Call>& call,
                                linphone::Call::State state) override {
        impl->TransferStateChanged(call, state);
    }
    void onDtmfReceived(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                        int dtmf) override {
        impl->DtmfReceived(call, dtmf);
    }
    Impl* impl;
};

// Plays the ring again from the start each time it ends.
struct LinphoneSipUserAgent::Impl::Ring : public linphone::PlayerListener {
    void onEofReached(const std::shared_ptr<linphone::Player>& player) override {
        // The player stands at the end of the file here and has to go back before it starts.
        // StopRing ends the loop by closing the player.
        player->seek(0);
        player->start();
    }
};

void LinphoneSipUserAgent::Impl::RegistrationChanged(linphone::RegistrationState state) {
    using RS = linphone::RegistrationState;
    // Both states are needed below: what Progress means depends on the one before it.
    const RS previous = registration;
    registration = state;
    if (state == previous) return;  // refreshes of the registration are no news
    switch (state) {
        case RS::Progress:
            // Progress straight after Ok renews a standing registration, so the listener is not
            // told that a sign-in has begun.
            if (!unregistering && previous != RS::Ok)
                Post([](SipUserAgentListener* l) { l->TryingToRegister(); });
            break;
        case RS::Ok:
            if (!unregistering) Post([](SipUserAgentListener* l) { l->SuccessToRegister(); });
            // The core's start and the registration are done: what they freed goes back to the system.
            QTimer::singleShot(0, &context, [] { ReleaseFreedHeap(); });
            break;
        case RS::Failed:
            // A refused sign-out still ends with the core stopped; a refused sign-in keeps the
            // core, so RegisterToProxy can be called again.
            if (unregistering) {
                Post([](SipUserAgentListener* l) { l->FailToUnRegister(); });
                StopCoreLater();
            } else {
                Post([](SipUserAgentListener* l) { l->FailToRegister(); });
            }
            break;
        case RS::Cleared:
            if (unregistering) {
                Post([](SipUserAgentListener* l) { l->SuccessToUnRegister(); });
                StopCoreLater();
            }
            break;
        default:
            break;
    }
}

// Turns a call's states into listener events. Calls on a line are reported by line number, an
// unanswered incoming call by Call-ID. A call with neither is passed over, and everything an event
// needs is copied now because it is delivered later.
void LinphoneSipUserAgent::Impl::CallStateChanged(const std::shared_ptr<linphone::Call>& call,
                                                  linphone::Call::State state) {
    using S = linphone::Call::State;
    const int line = LineOf(call);
    const QByteArray callId = call->getCallLog() ? Bytes(call->getCallLog()->getCallId()) : QByteArray();
    switch (state) {
        case S::IncomingReceived: {
            // Refused before it enters the ringing map, so the listener hears nothing of it. The
            // end that follows finds neither a map entry nor a line and is passed over as well.
            if (doNotDisturb) {
                call->decline(linphone::Reason::Busy);
                return;
            }
            // Stored before the events are posted, so a handler can call AcceptCall or RejectCall
            // with this Call-ID at once.
            ringing[callId] = call;
            auto remote = call->getRemoteAddress();
            // The texts are converted for the GBK side of the program. The Call-ID is passed on as
            // it came, since it must match the map key later.
            const QByteArray name = remote ? Utf8ToGbk(Bytes(remote->getDisplayName())) : QByteArray();
            const QByteArray user = remote ? Utf8ToGbk(Bytes(remote->getUsername())) : QByteArray();
            const QByteArray from = remote ? Utf8ToGbk(Bytes(remote->asString())) : QByteArray();
            const QByteArray to =
                call->getToAddress() ? Utf8ToGbk(Bytes(call->getToAddress()->asString())) : "";
            Post([=](SipUserAgentListener* l) { l->IncomingCall(callId, name, user, from, to); });
            Post([=](SipUserAgentListener* l) { l->IncomingCallRingingStart(callId); });
            break;
        }
        case S::OutgoingInit:
            // This state can arrive while Connect is still inside the invite, before the call is
            // stored on its line. The line is then -1 and Connect posts Connecting itself.
            if (line >= 0) Post([=](SipUserAgentListener* l) { l->Connecting(line); });
            break;
        case S::OutgoingRinging:
            if (line >= 0)
                Post([=](SipUserAgentListener* l) { l->ProvisionalResponse(line, 180, "Ringing"); });
            break;
        case S::OutgoingEarlyMedia:
            if (line >= 0)
                Post([=](SipUserAgentListener* l) { l->ProvisionalResponse(line, 183, "Session Progress"); });
            break;
        case S::Connected: {
            // An accepted incoming call passes this test because AcceptCall puts it on its line
            // before answering.
            if (line < 0) break;
            auto remote = call->getRemoteAddress();
            const QByteArray host = remote ? Bytes(remote->getDomain()) : QByteArray();
            const int port = remote ? remote->getPort() : 0;
            Post([=](SipUserAgentListener* l) { l->SuccessToConnect(line, host, port); });
            break;
        }
        case S::Error:
        case S::End: {
            // Still ringing here means that the caller gave up or the call was rejected. It has no
            // line, so the end of the ringing is its only news.
            if (ringing.erase(callId)) {
                Post([=](SipUserAgentListener* l) { l->IncomingCallRingingStop(callId); });
                break;
            }
            if (line < 0) break;
            // Freed before the events go out, so a handler of DisconnectCall can dial on the same
            // line. If End follows Error, the call has no line any more and is not reported twice.
            lines[line].reset();
            transferReported.erase(call.get());
            // True for a call that was answered. When such a call breaks later, only
            // DisconnectCall is sent, not a failure to connect.
            const bool wasConnected =
                call->getCallLog() && call->getCallLog()->getStatus() == linphone::Call::Status::Success;
            auto error = call->getErrorInfo();
            const int code = error ? error->getProtocolCode() : 0;
            const QByteArray reason = error ? Bytes(error->getPhrase()) : QByteArray();
            if (!wasConnected && state == S::Error) {
                // A busy answer, 486, gives RequestFailureResponse and then DisconnectCall. Code
                // 0, when no SIP answer came, matches none of the ranges and gives FailToConnect
                // and then DisconnectCall.
                if (code >= 300 && code < 400)
                    Post([=](SipUserAgentListener* l) { l->RedirectionResponse(line, code, reason); });
                else if (code >= 400 && code < 500)
                    Post([=](SipUserAgentListener* l) { l->RequestFailureResponse(line, code, reason); });
                else if (code >= 500 && code < 600)
                    Post([=](SipUserAgentListener* l) { l->ServerFailureResponse(line, code, reason); });
                else if (code >= 600)
                    Post([=](SipUserAgentListener* l) { l->GeneralFailureResponse(line, code, reason); });
                else
                    Post([=](SipUserAgentListener* l) { l->FailToConnect(line); });
            }
            Post([=](SipUserAgentListener* l) { l->DisconnectCall(line); });
            break;
        }
        default:
            break;
    }
}

// Reports a transfer as accepted when the new call is first seen in progress or connected. Other
// states are passed over, so a failed transfer produces no event here.
void LinphoneSipUserAgent::Impl::TransferStateChanged(const std::shared_ptr<linphone::Call>& call,
                                                      linphone::Call::State state) {
    const int line = LineOf(call);
    if (line < 0) return;
    if (state != linphone::Call::State::OutgoingProgress && state != linphone::Call::State::Connected) return;
    // The lookup creates a false entry for a call seen for the first time. In progress followed by
    // connected therefore gives one event, not two.
    if (transferReported[call.get()]) return;
    transferReported[call.get()] = true;
    Post([=](SipUserAgentListener* l) { l->CallTransferAccepted(line); });
}

void LinphoneSipUserAgent::Impl::DtmfReceived(const std::shared_ptr<linphone::Call>& call, int dtmf) {
    const int line = LineOf(call);
    // The value is a character code, so the key 5 arrives as 53. Anything outside 1 to 127 is no
    // such character and is dropped.
    if (line < 0 || dtmf <= 0 || dtmf > 127) return;
    const QByteArray digit(1, char(dtmf));
    Post([=](SipUserAgentListener* l) { l->DTMFDigit(line, digit); });
}

LinphoneSipUserAgent::LinphoneSipUserAgent() : LinphoneSipUserAgent(Options{}) {}

// Prepares the factory and the timers but makes no core; that waits for Initialize. Throws when no
// temporary folder can be created.
LinphoneSipUserAgent::LinphoneSipUserAgent(const Options& options) : d(std::make_unique<Impl>()) {
    d->options = options;
    if (!d->work.isValid()) throw std::runtime_error("no folder for the SIP engine");
    const QString plugins = d->work.filePath("plugins");
    QDir().mkpath(plugins);
    // The engine's own log stays quiet: at its chattier levels it prints the SIP messages in full.
    linphone::LoggingService::get()->setLogLevel(linphone::LogLevel::Fatal);
    // The factory is a single object for the whole process, so the folders set below hold for
    // every core made from it.
    d->factory = linphone::Factory::get();
    d->factory->setDataDir(d->work.path().toStdString());
    d->factory->setConfigDir(d->work.path().toStdString());
    d->factory->setDownloadDir(d->work.path().toStdString());
    // The default plug-in folder holds plug-ins built for another Qt; the engine needs none of them.
    d->factory->setMspluginsDir(plugins.toStdString());
    d->iterateTimer.setInterval(kIterateMs);
    QObject::connect(&d->iterateTimer, &QTimer::timeout, &d->context, [impl = d.get()] { impl->Iterate(); });
    d->unregisterTimer.setSingleShot(true);
    // Runs from the event loop rather than from a core callback, so the listener can be called and
    // the core stopped directly, without Post.
    QObject::connect(&d->unregisterTimer, &QTimer::timeout, &d->context, [impl = d.get()] {
        if (impl->unregistering) {
            if (impl->listener) impl->listener->FailToUnRegister();
            impl->StopCore();
        }
    });
}

LinphoneSipUserAgent::~LinphoneSipUserAgent() {
    // Cleared first, so that nothing raised by the shutdown reaches a listener that may itself be
    // going away.
    d->listener = nullptr;
    d->StopCore();
}

// The listener is not owned. It has to outlive the agent or be taken back with a null pointer,
// which also silences events already queued.
void LinphoneSipUserAgent::SetListener(SipUserAgentListener* listener) {
    d->listener = listener;
}

int LinphoneSipUserAgent::LastError() const {
    return d->lastError;
}

QByteArray LinphoneSipUserAgent::MyIP(const QByteArray& host) {
    return LocalAddressToward(host);
}

// Builds and starts a fresh core for the account but sends no registration; that is left to
// RegisterToProxy. The listener gets no event for a failure here, only the caller does.
bool LinphoneSipUserAgent::Initialize(const Account& account) {
    // An earlier core would still hold its SIP port and could make the port test below fail for
    // the very account that is signing in again.
    d->StopCore();
    QByteArray host;
    int domainPort = 0;
    if (!SplitSipHostPort(account.Domain, host, domainPort) || !IsUserPart(account.UserName))
        return d->Fail(kInvalidUri);
    QHostAddress listen;
    // Only a literal IPv4 address is taken, since the port test below opens an IPv4 socket.
    if (!listen.setAddress(QString::fromLatin1(account.ListenAddress)) ||
        listen.protocol() != QAbstractSocket::IPv4Protocol)
        return d->Fail(kInvalidValue);
    if (!UdpPortFree(account.ListenAddress, account.ListenPort)) return d->Fail(kPortInUse);
    try {
        // The engine reads the keep-alive period and its databases only as the core is made. No file:
        // nothing is written. A seat keeps no chat rooms, call history or ZRTP secrets, so the core opens
        // none of its databases ("null"); each held several hundred kilobytes of SQLite's pages.
        std::string settings = "[storage]\nuri=null\ncall_logs_db_uri=null\nzrtp_secrets_db_uri=null\n";
        // The setting is in milliseconds, so 30 seconds becomes 30000. At 0 or less the line is
        // left out and the engine's own period stands.
        if (account.KeepAliveSeconds > 0)
            settings += "[sip]\nkeepalive_period=" + std::to_string(account.KeepAliveSeconds * 1000) + "\n";
        auto core = d->factory->createCoreWithConfig(d->factory->createConfigFromString(settings), nullptr);
        if (!core) return d->Fail(kInitFailed);
        auto config = core->getConfig();
        config->setString("sip", "bind_address", account.ListenAddress.toStdString());
        config->setString("rtp", "bind_address", account.ListenAddress.toStdString());
        config->setInt("sip", "sip_random_port", 0);
        core->setUserAgent("QKClient", "1");
        // The seat shows no text messages: they are refused (with no chat database, taking one would fail).
        core->disableChat(linphone::Reason::NotImplemented);
        core->enableVideoCapture(false);
        core->enableVideoDisplay(false);
        core->setRing("");
        core->setRingback("");
        // Without a sound card calls still connect; their sound comes from and goes to files (or nowhere).
        bool hasSoundCard = false;
        for (const auto& device : core->getExtendedAudioDevices())
            hasSoundCard =
                hasSoundCard || device->hasCapability(linphone::AudioDevice::Capabilities::CapabilityPlay);
        if (d->options.UseFiles || !hasSoundCard) {
            core->setUseFiles(true);
            core->setPlayFile(d->options.PlayFile.toStdString());
            core->setRecordFile(d->options.RecordFile.toStdString());
        }
        auto transports = d->factory->createTransports();
        transports->setUdpPort(account.ListenPort);
        // Port 0 switches a transport off, so SIP runs over UDP alone, on the port tested above.
        transports->setTcpPort(0);
        transports->setTlsPort(0);
        transports->setDtlsPort(0);
        core->setTransports(transports);
        // One call at a time per line; the phone refuses the rest through do-not-disturb.
        core->setMaxCalls(account.Lines > 0 ? account.Lines : kLineCount);
        // Added before the start, so that no callback from the start onward is missed.
        d->events = std::make_shared<Impl::Events>(d.get());
        core->addListener(d->events);
        if (core->start() != 0) return d->Fail(kInitFailed);
        // Keep-alive goes out once EnableKeepAlive asks for it.
        core->enableKeepAlive(false);
        core->setPlaybackGainDb(VolumeToDb(d->speakerVolume));
        core->setMicGainDb(VolumeToDb(d->micVolume));
        // The phone offers only the voice codecs it can choose between.
        for (const auto& payload : core->getAudioPayloadTypes()) {
            const QByteArray mime = QByteArray::fromStdString(payload->getMimeType()).toUpper();
            // The mime type alone is not enough, as a codec may be listed at several clock rates;
            // Payload looks for the same 8000 Hz entries.
            const bool known = payload->getClockRate() == 8000 &&
                               (mime == "GSM" || mime == "ILBC" || mime == "PCMA" || mime == "PCMU");
            payload->enable(known);
        }
        // The DTMF method only holds when set after the start.
        core->setUseRfc2833ForDtmf(true);
        core->setUseInfoForDtmf(false);
        // Kept only once the start has succeeded, because the commands take a non-null core to
        // mean a running agent. Failures from here on go through StopCore, which clears it again.
        d->core = core;

        auto domain = d->factory->createAddress("sip:" + host.toStdString());
        if (!domain) {
            d->StopCore();
            return d->Fail(kInvalidUri);
        }
        // 0 means that the domain named no port; the address then carries none and the SIP default
        // applies.
        if (domainPort) domain->setPort(domainPort);
        d->domainAddress = domain;
        // A separate copy, because the domain address must stay without a user for UserAddress.
        auto identity = domain->clone();
        identity->setUsername(account.UserName.toStdString());
        identity->setDisplayName(GbkToUtf8(account.DisplayName).toStdString());

        auto params = core->createAccountParams();
        params->setIdentityAddress(identity);
        // Without an outbound proxy the registration goes to the domain itself.
        std::shared_ptr<linphone::Address> server = domain->clone();
        if (!account.OutboundProxy.isEmpty()) {
            QByteArray proxyHost;
            int proxyPort = 0;
            if (!SplitSipHostPort(account.OutboundProxy, proxyHost, proxyPort)) {
                d->StopCore();
                return d->Fail(kInvalidUri);
            }
            server = d->factory->createAddress("sip:" + proxyHost.toStdString());
            if (proxyPort) server->setPort(proxyPort);
        }
        params->setServerAddress(server);
        // Off here, so these parameters describe the account without signing it in;
        // RegisterToProxy switches it on in a copy.
        params->enableRegister(false);
        d->accountParams = params;
        // The password stays in memory: the core has no configuration file to write it to.
        core->addAuthInfo(d->factory->createAuthInfo(account.UserName.toStdString(),
                                                     account.UserName.toStdString(),
                                                     account.Password.toStdString(), "", "", ""));
        // Started last, so the core is not iterated from the timer before the account is set up.
        d->iterateTimer.start();
        return d->Ok();
    } catch (const std::exception&) {
        d->StopCore();
        return d->Fail(kInitFailed);
    }
}

// Returns before the core is gone. The end is told by SuccessToUnRegister or FailToUnRegister, and
// the core is stopped after that. Without a core it does nothing and sends no event.
void LinphoneSipUserAgent::UnInitialize() {
    if (!d->core) return;
    try {
        d->core->terminateAllCalls();
        const auto state = d->account ? d->account->getState() : linphone::RegistrationState::None;
        // Only in these two states may the registrar hold, or be about to hold, a registration
        // that has to be withdrawn.
        if (state == linphone::RegistrationState::Ok || state == linphone::RegistrationState::Progress) {
            // Set before the parameters change, as the state change may be reported from inside
            // that call and must be read as part of the sign-out.
            d->unregistering = true;
            d->Post([](SipUserAgentListener* l) { l->TryingToUnRegister(); });
            auto params = d->account->getParams()->clone();
            params->enableRegister(false);
            d->account->setParams(params);
            // Covers a registrar that does not answer. An answer in time leads to StopCore, which
            // stops this timer.
            d->unregisterTimer.start(kUnregisterWaitMs);
            return;
        }
    } catch (...) {
    }
    // Reached when there is no registration to withdraw or when the attempt threw. Both steps are
    // queued, so the listener gets its event before the core goes.
    d->Post([](SipUserAgentListener* l) { l->SuccessToUnRegister(); });
    d->StopCoreLater();
}

bool LinphoneSipUserAgent::OpenLine(int line, const QByteArray& rtpAddress, int rtpPort) {
    if (!d->core) return d->Fail(kNotLoggedIn);
    if (line < 0 || line >= kLineCount) return d->Fail(kInvalidLine);
    // Audio takes a pair of ports, RTP and the RTCP port after it: 8000 needs 8001 free as well.
    if (!UdpPortFree(rtpAddress, rtpPort) || !UdpPortFree(rtpAddress, rtpPort + 1))
        return d->Fail(kPortInUse);
    d->core->setAudioPort(rtpPort);
    d->openLines[line] = true;
    return d->Ok();
}

// The first call creates the account and adds it to the core; later calls change its parameters
// and register again. True means that the request was made, and the registrar's answer comes as an
// event.
bool LinphoneSipUserAgent::RegisterToProxy(int lifetimeSeconds) {
    if (!d->core || !d->accountParams) return d->Fail(kNotLoggedIn);
    // In SIP a lifetime of 0 withdraws a registration, so it cannot be used to sign in.
    if (lifetimeSeconds <= 0) return d->Fail(kInvalidValue);
    try {
        // Changed on a copy that replaces accountParams only at the end, so a failed attempt
        // leaves the stored parameters as they were.
        auto params = d->accountParams->clone();
        params->setExpires(lifetimeSeconds);
        params->enableRegister(true);
        if (!d->account) {
            d->account = d->core->createAccount(params);
            if (!d->account || d->core->addAccount(d->account) != 0) {
                // Dropped again, so that the next attempt creates a new account instead of
                // updating one the core does not have.
                d->account.reset();
                return d->Fail(kRegisterFailed);
            }
            // Outgoing calls are made in the name of the default account.
            d->core->setDefaultAccount(d->account);
        } else if (d->account->setParams(params) != 0) {
            return d->Fail(kRegisterFailed);
        } else {
            // Asked for explicitly, so that a registration goes out even when the parameters are
            // the same as before.
            d->account->refreshRegister();
        }
        d->accountParams = params;
        return d->Ok();
    } catch (const std::exception&) {
        return d->Fail(kRegisterFailed);
    }
}

// The period is the one Initialize started the engine with: the engine does not take a new one later.
void LinphoneSipUserAgent::EnableKeepAlive(int) {
    if (d->core) d->core->enableKeepAlive(true);
}

void LinphoneSipUserAgent::EnableEchoNoiseCancellation() {
    if (d->core) d->core->enableEchoCancellation(true);
}

QStringList LinphoneSipUserAgent::InputDeviceNames() {
    return d->DeviceNames(linphone::AudioDevice::Capabilities::CapabilityRecord);
}

QStringList LinphoneSipUserAgent::OutputDeviceNames() {
    return d->DeviceNames(linphone::AudioDevice::Capabilities::CapabilityPlay);
}

bool LinphoneSipUserAgent::IsLineBusy(int line) {
    // A number that is no line counts as busy, so a search for a free line passes over it.
    if (line < 0 || line >= kLineCount) return true;
    return !Impl::Ended(d->lines[line]);
}

// Starts a call and returns at once; ringing, answer and failure follow as events for the line.
// The checks run before the devices are touched, so a refused request changes nothing but the last
// error.
bool LinphoneSipUserAgent::Connect(int line, const QByteArray& user, int inputDevice, int outputDevice) {
    if (!d->core) return d->Fail(kNotLoggedIn);
    if (line < 0 || line >= kLineCount) return d->Fail(kInvalidLine);
    if (!d->openLines[line]) return d->Fail(kLineNotOpen);
    if (IsLineBusy(line)) return d->Fail(kLineBusy);
    auto address = d->UserAddress(user);
    if (!address) return d->Fail(kInvalidUri);
    try {
        d->UseDevices(inputDevice, outputDevice);
        auto params = d->core->createCallParams(nullptr);
        params->enableVideo(false);
        auto call = d->core->inviteAddressWithParams(address, params);
        if (!call) return d->Fail(kConnectFailed);
        d->lines[line] = call;
        // The call's first states may have been raised inside the invite, when it had no line yet,
        // so Connecting is posted from here.
        if (call->getState() == linphone::Call::State::OutgoingInit ||
            call->getState() == linphone::Call::State::OutgoingProgress)
            d->Post([line](SipUserAgentListener* l) { l->Connecting(line); });
        return d->Ok();
    } catch (const std::exception&) {
        return d->Fail(kConnectFailed);
    }
}

bool LinphoneSipUserAgent::Disconnect(int line) {
    if (!d->core) return d->Fail(kNotLoggedIn);
    if (line < 0 || line >= kLineCount) return d->Fail(kInvalidLine);
    // The copy keeps the call alive during terminate, whose callback may clear the line.
    auto call = d->lines[line];
    if (Impl::Ended(call)) return d->Fail(kNotInVoiceSession);
    // The line is not freed here. That happens when the end of the call is reported, together with
    // DisconnectCall.
    return call->terminate() == 0 ? d->Ok() : d->Fail(kDisconnectFailed);
}

bool LinphoneSipUserAgent::AcceptCall(int line, const QByteArray& callId, int inputDevice, int outputDevice) {
    if (!d->core) return d->Fail(kNotLoggedIn);
    if (line < 0 || line >= kLineCount) return d->Fail(kInvalidLine);
    const auto found = d->ringing.find(callId);
    if (found == d->ringing.end()) return d->Fail(kInvalidCallId);
    if (!d->openLines[line]) return d->Fail(kLineNotOpen);
    if (IsLineBusy(line)) return d->Fail(kLineBusy);
    auto call = found->second;
    d->UseDevices(inputDevice, outputDevice);
    // Stored before accept, so that states raised inside it find the line. On failure the line is
    // freed again and the call stays in the ringing map.
    d->lines[line] = call;
    if (call->accept() != 0) {
        d->lines[line].reset();
        return d->Fail(kInvalidCallId);
    }
    d->ringing.erase(found);
    return d->Ok();
}

bool LinphoneSipUserAgent::RejectCall(const QByteArray& callId) {
    if (!d->core) return d->Fail(kNotLoggedIn);
    const auto found = d->ringing.find(callId);
    if (found == d->ringing.end()) return d->Fail(kInvalidCallId);
    // The call stays in the map; its end event removes it and posts IncomingCallRingingStop.
    return found->second->decline(linphone::Reason::Declined) == 0 ? d->Ok() : d->Fail(kInvalidCallId);
}

// Asks the other side to call the given user. CallTransferAccepted follows once the new call is
// seen to progress, and the line stays busy until its own call ends.
bool LinphoneSipUserAgent::TransferCall(int line, const QByteArray& user) {
    if (!d->core) return d->Fail(kNotLoggedIn);
    if (line < 0 || line >= kLineCount) return d->Fail(kInvalidLine);
    auto call = d->lines[line];
    if (Impl::Ended(call)) return d->Fail(kNotInVoiceSession);
    auto address = d->UserAddress(user);
    if (!address) return d->Fail(kInvalidUri);
    return call->transferTo(address) == 0 ? d->Ok() : d->Fail(kConnectFailed);
}

bool LinphoneSipUserAgent::DigitDTMF(int line, const QByteArray& digit) {
    if (!d->core) return d->Fail(kNotLoggedIn);
    if (line < 0 || line >= kLineCount) return d->Fail(kInvalidLine);
    auto call = d->lines[line];
    if (Impl::Ended(call)) return d->Fail(kNotInVoiceSession);
    // Exactly one key at a time: "5" is sent, "55" and an empty text are refused. The letters A to
    // D pass in either case.
    if (digit.size() != 1 || !QByteArray("0123456789*#ABCDabcd").contains(digit[0]))
        return d->Fail(kInvalidValue);
    return call->sendDtmf(digit[0]) == 0 ? d->Ok() : d->Fail(kNotInVoiceSession);
}

bool LinphoneSipUserAgent::SetSpkVolume(int volume) {
    if (volume < 0 || volume > 250) return d->Fail(kInvalidValue);
    // Stored even without a core, so Initialize can apply it. A value outside 0 to 250 has been
    // refused above and leaves the old volume standing.
    d->speakerVolume = volume;
    if (d->core) d->core->setPlaybackGainDb(VolumeToDb(volume));
    return d->Ok();
}

int LinphoneSipUserAgent::GetSpkVolume() {
    return d->speakerVolume;
}

bool LinphoneSipUserAgent::SetMicVolume(int volume) {
    if (volume < 0 || volume > 250) return d->Fail(kInvalidValue);
    d->micVolume = volume;
    if (d->core) d->core->setMicGainDb(VolumeToDb(volume));
    return d->Ok();
}

int LinphoneSipUserAgent::GetMicVolume() {
    return d->micVolume;
}

bool LinphoneSipUserAgent::SelectVoiceCodec(int codec) {
    // Null without a core too, so codecs are chosen after Initialize, which also switches all four
    // of them on.
    auto payload = d->Payload(codec);
    if (!payload) return d->Fail(kCodecNotSupported);
    payload->enable(true);
    return d->Ok();
}

bool LinphoneSipUserAgent::DeselectVoiceCodec(int codec) {
    // A codec that the engine does not have is as good as switched off, so this still counts as
    // success.
    if (auto payload = d->Payload(codec)) payload->enable(false);
    return d->Ok();
}

// Applies to calls that arrive from now on; one already ringing or connected is not touched.
// StopCore resets it, so it has to be set again after Initialize.
void LinphoneSipUserAgent::EnableDonotDisturb() {
    d->doNotDisturb = true;
}

void LinphoneSipUserAgent::DisableDonotDisturb() {
    d->doNotDisturb = false;
}

void LinphoneSipUserAgent::PlayRing(const QString& waveFile) {
    // Stops a ring already playing, so that two are not heard at once; an empty file name
    // therefore just silences the phone.
    StopRing();
    if (!d->core || waveFile.isEmpty() || d->options.UseFiles) return;
    try {
        auto player = d->core->createLocalPlayer("", "", nullptr);
        // A file that cannot be opened means no ring; the incoming call itself is not affected.
        if (!player || player->open(waveFile.toStdString()) != 0) return;
        d->ringEvents = std::make_shared<Impl::Ring>();
        // Added before the start, so that the end of even a very short file is noticed and the
        // ring repeats.
        player->addListener(d->ringEvents);
        player->start();
        d->ringPlayer = player;
    } catch (...) {
    }
}

// Closes the player before letting it and its listener go, so the ring is not started again. It
// may be called when nothing is playing.
void LinphoneSipUserAgent::StopRing() {
    if (d->ringPlayer) d->ringPlayer->close();
    d->ringPlayer.reset();
    d->ringEvents.reset();
}
