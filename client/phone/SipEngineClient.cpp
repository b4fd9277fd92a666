/*
 * Runs the SIP user agent in a separate engine process and offers it here as ordinary blocking
 * methods. Initialize starts the engine on demand; after that an operation is written to a socket
 * as a numbered call, and Call waits for the answer with that number. Events arriving meanwhile
 * are queued and reach the listener later from the event loop. A timer pings the engine, and a
 * hang, a broken message or an exit leads to Lost, which ends the process and queues a last event
 * for the listener.
 */
#include "phone/SipEngineClient.h"

#include "phone/SipAddress.h"
#include "phone/SipEngineEvents.h"
#include "phone/SipEngineWire.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <optional>
#include <utility>

namespace {

// Valid lines run from 0 to 6.
constexpr int kLineCount = 7;
constexpr int kDefaultVolume = 125;
// How long a stopped engine may take to end before it is killed, and a killed one to be reaped.
constexpr int kStopWaitMs = 3000;
constexpr int kKillWaitMs = 5000;
// The end of what the engine wrote to its error output, kept for the log when it fails.
constexpr qsizetype kErrorTail = 2048;
// Marks the event that Lost queues itself, so that the loss takes its turn behind the events
// already received.
constexpr const char* kLostTag = "lost";

using SipEngineWire::Number;

}  // namespace

// The state behind the client. process and socket are set together and cleared together, so either
// one tells whether there is an engine.
struct SipEngineClient::Impl {
    Options options;
    SipUserAgentListener* listener = nullptr;
    int lastError = 0;
    int speakerVolume = kDefaultVolume;
    int micVolume = kDefaultVolume;
    int listenPort = 0;
    // Parent of the process and socket, and receiver of their signals and of queued deliveries,
    // which therefore end with it.
    QObject context;
    QProcess* process = nullptr;
    QLocalSocket* socket = nullptr;
    SipEngineFrameReader reader;
    QByteArray errorTail;
    std::deque<QByteArrayList> events;  // received, waiting for delivery
    // Filled by Read and taken by Call; it holds a value only while an operation is waiting.
    std::optional<QByteArrayList> reply;
    quint64 lastRequest = 0;
    // The check of the engine: waiting for the next one, or for the answer to lastCheck.
    QTimer checkTimer;
    quint64 lastCheck = 0;
    bool checkSent = false;
    // Above zero while Call waits. Read accepts a reply only then, and Deliver holds the events
    // back.
    int callDepth = 0;
    bool deliveryPosted = false;
    bool delivering = false;

    bool Fail(int code) {
        lastError = code;
        return false;
    }
    bool Ok() {
        lastError = 0;
        return true;
    }

    bool Start();
    void Stop();
    void Lost(const QByteArray& reason);
    void KeepErrorOutput();
    void Read();
    void Check();
    void CheckAnswered(const QByteArray& number);
    void StopChecks();
    bool Call(const QByteArray& operation, const QByteArrayList& arguments, QByteArrayList* extra = nullptr);
    void ScheduleDelivery();
    void Deliver();
};

// Gives one end of a socket pair to the new process by its descriptor number and keeps the other.
// The members are set only when both the process and the connection work, so a failed start leaves
// the client without an engine.
bool SipEngineClient::Impl::Start() {
    int ends[2];
    // Both ends close on exec, so other child processes do not inherit them; the modifier below
    // lifts this for the engine's end, in the child only.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const int engineEnd = ends[1];
    auto* engine = new QProcess(&context);
    QStringList arguments{"--fd", QString::number(engineEnd)};
    if (options.UseFiles) arguments << "--use-files";
    if (!options.PlayFile.isEmpty()) arguments << "--play-file" << options.PlayFile;
    if (!options.RecordFile.isEmpty()) arguments << "--record-file" << options.RecordFile;
    engine->setProgram(options.Program);
    engine->setArguments(arguments);
    engine->setStandardInputFile(QProcess::nullDevice());
    engine->setStandardOutputFile(QProcess::nullDevice());
    engine->setChildProcessModifier([engineEnd] {
        // The engine keeps its end of the socket across exec, and ends with the desk.
        ::fcntl(engineEnd, F_SETFD, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Its error output is read only while the desk's loop runs: a full pipe must drop the engine's
        // messages rather than stop the engine.
        ::fcntl(STDERR_FILENO, F_SETFL, ::fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
    });
    engine->start();
    // The desk's copy of the engine's end is closed after this, whether the start worked or not.
    // Were it kept open, the desk would not see the connection close when the engine ends.
    const bool started = engine->waitForStarted(options.ReplyWaitMs);
    ::close(engineEnd);
    if (!started) {
        ::close(ends[0]);
        delete engine;
        return false;
    }
    auto* connection = new QLocalSocket(&context);
    if (!connection->setSocketDescriptor(ends[0])) {
        ::close(ends[0]);
        delete connection;
        engine->kill();
        engine->waitForFinished(kKillWaitMs);
        delete engine;
        return false;
    }
    process = engine;
    socket = connection;
    // A frame cut short by a former engine must not run into the first one of the new engine.
    reader = SipEngineFrameReader();
    errorTail.clear();
    QObject::connect(socket, &QLocalSocket::readyRead, &context, [this] { Read(); });
    QObject::connect(socket, &QLocalSocket::disconnected, &context,
                     [this] { Lost("the engine closed its connection"); });
    QObject::connect(process, &QProcess::readyReadStandardError, &context, [this] { KeepErrorOutput(); });
    QObject::connect(process, &QProcess::finished, &context, [this] { Lost("the engine ended"); });
    checkSent = false;
    checkTimer.start(options.CheckEveryMs);
    return true;
}

// Asks the engine whether it still answers; when the answer to the last question is overdue, the engine
// counts as hung. The engine answers from the loop that also runs the SIP stack, so a stack that is stuck
// (a datagram that takes it minutes to parse) is caught as well as a stopped process.
void SipEngineClient::Impl::Check() {
    if (!socket) return;
    if (checkSent) {
        // The desk's own loop may have been held up: take an answer that is already there first.
        if (socket->waitForReadyRead(0)) Read();
        // Either the answer has come, and the timer already runs for the next check, or reading
        // ended the engine.
        if (!socket || !checkSent) return;
        Lost("the engine did not answer a check in time");
        return;
    }
    socket->write(SipEngineWire::Encode({"ping", Number(qint64(++lastCheck))}));
    socket->flush();
    checkSent = true;
    // The one timer now measures the time for the answer. If it fires with checkSent still set,
    // Check treats the engine as hung.
    checkTimer.start(options.ReplyWaitMs);
}

// Accepts only the answer to the ping under way: after ping 3, a pong numbered 2, or a second pong
// 3, ends the engine.
void SipEngineClient::Impl::CheckAnswered(const QByteArray& number) {
    if (!checkSent || number != Number(qint64(lastCheck)))
        return Lost("the engine answered what was not asked");
    checkSent = false;
    checkTimer.start(options.CheckEveryMs);
}

void SipEngineClient::Impl::StopChecks() {
    checkTimer.stop();
    checkSent = false;
}

void SipEngineClient::Impl::KeepErrorOutput() {
    if (!process) return;
    errorTail += process->readAllStandardError();
    if (errorTail.size() > kErrorTail) errorTail = errorTail.right(kErrorTail);
}

// Ends the engine, if it still runs; the listener hears of it after the events that came before.
void SipEngineClient::Impl::Lost(const QByteArray& reason) {
    // Several signs of one failure may arrive, such as a closed connection and an ended process;
    // only the first finds a process, so the listener hears of one loss.
    if (!process) return;
    // The members are emptied and the signals cut before the engine is ended, since abort and
    // waitForFinished could otherwise lead back here through those signals.
    QProcess* engine = std::exchange(process, nullptr);
    QLocalSocket* connection = std::exchange(socket, nullptr);
    QObject::disconnect(engine, nullptr, &context, nullptr);
    QObject::disconnect(connection, nullptr, &context, nullptr);
    StopChecks();
    connection->abort();
    if (engine->state() != QProcess::NotRunning) {
        engine->kill();
        engine->waitForFinished(kKillWaitMs);
    }
    errorTail += engine->readAllStandardError();
    QByteArray how = reason;
    // An engine killed just above also counts as ended by a signal. One that ended by itself with
    // code 3 gives "the engine ended (exit code 3)", followed by the end of its error output.
    if (engine->exitStatus() == QProcess::CrashExit)
        how += " (ended by a signal)";
    else if (engine->state() == QProcess::NotRunning)
        how += " (exit code " + Number(engine->exitCode()) + ")";
    const QByteArray tail = errorTail.right(kErrorTail).trimmed();
    if (!tail.isEmpty()) how += ": " + tail;
    // Lost may be running inside a signal of one of these objects, so they are deleted later, from
    // the event loop.
    connection->deleteLater();
    engine->deleteLater();
    reader = SipEngineFrameReader();
    listenPort = 0;
    events.push_back({kLostTag, how});
    ScheduleDelivery();
}

// The intended end: the signals are cut first, so closing the connection does not count as a loss
// and queues no event.
void SipEngineClient::Impl::Stop() {
    if (!process) return;
    QObject::disconnect(process, nullptr, &context, nullptr);
    QObject::disconnect(socket, nullptr, &context, nullptr);
    StopChecks();
    // The engine ends when its connection closes.
    socket->close();
    if (!process->waitForFinished(kStopWaitMs)) {
        process->kill();
        process->waitForFinished(kKillWaitMs);
    }
    delete std::exchange(socket, nullptr);
    delete std::exchange(process, nullptr);
}

// Takes every complete frame out of the reader and sorts it: a reply for Call, a pong for the
// check, an event for the queue. It runs from the socket's signal as well as from Call and Check,
// and finding no new data is harmless.
void SipEngineClient::Impl::Read() {
    if (!socket) return;
    reader.Append(socket->readAll());
    QByteArrayList message;
    for (;;) {
        const auto result = reader.Next(message);
        if (result == SipEngineFrameReader::kNeedMore) break;
        if (result == SipEngineFrameReader::kMalformed) return Lost("the engine sent a broken frame");
        if (message.value(0) == "reply") {
            // A reply counts only while an operation waits, only once and only with the latest
            // number: while call 8 waits, a reply numbered 7 ends the engine.
            if (callDepth == 0 || reply || message.value(1) != Number(qint64(lastRequest)))
                return Lost("the engine answered what was not asked");
            reply = message;
        } else if (message.size() == 2 && message[0] == "pong") {
            CheckAnswered(message[1]);
            // CheckAnswered may have ended the engine and reset the reader.
            if (!socket) return;
        } else if (message.value(0) == SipEngineEvents::kTag) {
            // Events are only queued here, because Read may be running inside an operation.
            events.push_back(message);
        } else {
            return Lost("the engine sent an unknown message");
        }
    }
    ScheduleDelivery();
}

// Sends one operation and blocks until its reply, the time limit or the loss of the engine. The
// reply holds the tag, number, result, error code and then extra values: "reply", "8", "1", "0",
// "Mic" returns true, sets lastError to 0 and puts "Mic" into extra. Without a usable reply the
// error is kNotLoggedIn.
bool SipEngineClient::Impl::Call(const QByteArray& operation, const QByteArrayList& arguments,
                                 QByteArrayList* extra) {
    if (!socket) return Fail(kNotLoggedIn);
    const QByteArray number = Number(qint64(++lastRequest));
    socket->write(SipEngineWire::Encode(QByteArrayList{"call", number, operation} + arguments));
    socket->flush();
    reply.reset();
    ++callDepth;
    const QDeadlineTimer deadline(options.ReplyWaitMs);
    while (socket && !reply) {
        if (deadline.hasExpired()) {
            Lost("the engine did not answer " + operation + " in time");
            break;
        }
        // The wait may itself run Read or Lost through the socket's signals, so socket is tested
        // again after it. The time left may have reached 0 since the test above, hence the minimum
        // of 1 ms.
        if (!socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))) && socket &&
            socket->state() != QLocalSocket::ConnectedState)
            Lost("the engine closed its connection");
        else
            Read();
    }
    --callDepth;
    // Events that came during the wait could not be delivered while callDepth was above zero.
    ScheduleDelivery();
    const std::optional<QByteArrayList> answer = std::exchange(reply, std::nullopt);
    if (!answer) return Fail(kNotLoggedIn);
    int error = 0;
    // The tag, number, result and error code must all be there before any is used.
    if (answer->size() < 4 || !SipEngineWire::ToInt(answer->at(3), error)) {
        Lost("the engine's answer is broken");
        return Fail(kNotLoggedIn);
    }
    // Set from the reply on success too, so a former error does not linger.
    lastError = error;
    if (extra) *extra = answer->mid(4);
    return answer->at(2) == "1";
}

void SipEngineClient::Impl::ScheduleDelivery() {
    if (events.empty() || deliveryPosted) return;
    deliveryPosted = true;
    // Queued, so that handlers run from the event loop and not inside the operation or read that
    // brought the event.
    QMetaObject::invokeMethod(
        &context,
        [this] {
            deliveryPosted = false;
            Deliver();
        },
        Qt::QueuedConnection);
}

// Hands the events over in order, never inside an operation: a handler that calls the agent may only add
// events behind the ones waiting.
void SipEngineClient::Impl::Deliver() {
    // A delivery in progress, or an operation that called back here, goes on with the events itself.
    if (delivering || callDepth > 0) return;
    delivering = true;
    while (!events.empty() && callDepth == 0) {
        const QByteArrayList message = std::move(events.front());
        events.pop_front();
        // Without a listener the event is dropped, not kept for a later one.
        if (!listener) continue;
        try {
            if (message.value(0) == kLostTag)
                listener->AgentFailed(message.value(1));
            else
                SipEngineEvents::Deliver(message, *listener);
        } catch (...) {
            // A handler's failure must not unwind into the event loop.
        }
    }
    delivering = false;
    ScheduleDelivery();
}

// The check timer fires once per start: Check and CheckAnswered start it again with the time that
// fits the next step.
SipEngineClient::SipEngineClient(const Options& options) : d(std::make_unique<Impl>()) {
    d->options = options;
    d->checkTimer.setSingleShot(true);
    QObject::connect(&d->checkTimer, &QTimer::timeout, &d->context, [impl = d.get()] { impl->Check(); });
}

// The listener is cleared first, so nothing can be delivered to it while the engine is being
// stopped.
SipEngineClient::~SipEngineClient() {
    d->listener = nullptr;
    d->Stop();
}

QString SipEngineClient::DefaultProgram() {
    return QCoreApplication::applicationDirPath() + "/qk-sipengine";
}

qint64 SipEngineClient::EngineProcessId() const {
    return d->process ? d->process->processId() : 0;
}

int SipEngineClient::ListenPort() const {
    return d->listenPort;
}

void SipEngineClient::SetListener(SipUserAgentListener* listener) {
    d->listener = listener;
}

int SipEngineClient::LastError() const {
    return d->lastError;
}

QByteArray SipEngineClient::MyIP(const QByteArray& host) {
    return LocalAddressToward(host);
}

// Starts an engine only when there is none; a running one is initialised again in place. A missing
// or non-executable program fails before a process is tried.
bool SipEngineClient::Initialize(const Account& account) {
    if (!d->process) {
        if (!QFileInfo(d->options.Program).isExecutable() || !d->Start()) {
            d->errorTail.clear();
            return d->Fail(kInitFailed);
        }
        // A new engine takes the volumes set so far.
        if (d->speakerVolume != kDefaultVolume) d->Call("SetSpkVolume", {Number(d->speakerVolume)});
        if (d->micVolume != kDefaultVolume) d->Call("SetMicVolume", {Number(d->micVolume)});
    }
    const bool ok =
        d->Call("Initialize", {account.ListenAddress, Number(account.ListenPort), account.DisplayName,
                               account.UserName, account.Domain, account.OutboundProxy, account.Password,
                               Number(account.Lines), Number(account.KeepAliveSeconds)});
    // An engine lost during the call would leave kNotLoggedIn as the error; to the caller this is
    // a failed start. When the engine itself refuses, its own error code stays.
    if (!ok && !d->process) return d->Fail(kInitFailed);
    if (ok) d->listenPort = account.ListenPort;
    return ok;
}

// The process keeps running, so the next Initialize can use it again; it is stopped by the
// destructor.
void SipEngineClient::UnInitialize() {
    if (d->process) d->Call("UnInitialize", {});
}

// Like the other operations that go straight to Call, this fails with kNotLoggedIn when there is
// no engine.
bool SipEngineClient::OpenLine(int line, const QByteArray& rtpAddress, int rtpPort) {
    return d->Call("OpenLine", {Number(line), rtpAddress, Number(rtpPort)});
}

bool SipEngineClient::RegisterToProxy(int lifetimeSeconds) {
    return d->Call("RegisterToProxy", {Number(lifetimeSeconds)});
}

// Without an engine this does nothing and leaves the last error as it was.
void SipEngineClient::EnableKeepAlive(int seconds) {
    if (d->process) d->Call("EnableKeepAlive", {Number(seconds)});
}

void SipEngineClient::EnableEchoNoiseCancellation() {
    if (d->process) d->Call("EnableEchoNoiseCancellation", {});
}

namespace {

QStringList Names(const QByteArrayList& utf8) {
    QStringList names;
    for (const QByteArray& name : utf8) names << QString::fromUtf8(name);
    return names;
}

}  // namespace

// The names come as UTF-8 in the reply's extra values, in the engine's order. No engine or a
// failed call gives an empty list.
QStringList SipEngineClient::InputDeviceNames() {
    QByteArrayList names;
    return d->process && d->Call("InputDeviceNames", {}, &names) ? Names(names) : QStringList();
}

QStringList SipEngineClient::OutputDeviceNames() {
    QByteArrayList names;
    return d->process && d->Call("OutputDeviceNames", {}, &names) ? Names(names) : QStringList();
}

// A line outside 0 to 6 counts as busy, so a search for a free line passes over it.
bool SipEngineClient::IsLineBusy(int line) {
    if (line < 0 || line >= kLineCount) return true;
    return d->process && d->Call("IsLineBusy", {Number(line)});
}

bool SipEngineClient::Connect(int line, const QByteArray& user, int inputDevice, int outputDevice) {
    return d->Call("Connect", {Number(line), user, Number(inputDevice), Number(outputDevice)});
}

bool SipEngineClient::Disconnect(int line) {
    return d->Call("Disconnect", {Number(line)});
}

bool SipEngineClient::AcceptCall(int line, const QByteArray& callId, int inputDevice, int outputDevice) {
    return d->Call("AcceptCall", {Number(line), callId, Number(inputDevice), Number(outputDevice)});
}

bool SipEngineClient::RejectCall(const QByteArray& callId) {
    return d->Call("RejectCall", {callId});
}

bool SipEngineClient::TransferCall(int line, const QByteArray& user) {
    return d->Call("TransferCall", {Number(line), user});
}

bool SipEngineClient::DigitDTMF(int line, const QByteArray& digit) {
    return d->Call("DigitDTMF", {Number(line), digit});
}

// Takes 0 to 250; 251 is refused with kInvalidValue and the stored volume stays. A valid value is
// stored before it is sent, so one set without an engine reaches the next engine through
// Initialize.
bool SipEngineClient::SetSpkVolume(int volume) {
    if (volume < 0 || volume > 250) return d->Fail(kInvalidValue);
    d->speakerVolume = volume;
    return d->process ? d->Call("SetSpkVolume", {Number(volume)}) : d->Ok();
}

// Answered from the desk's own copy, without asking the engine.
int SipEngineClient::GetSpkVolume() {
    return d->speakerVolume;
}

// Follows the same range and storing rule as SetSpkVolume, with its own stored value.
bool SipEngineClient::SetMicVolume(int volume) {
    if (volume < 0 || volume > 250) return d->Fail(kInvalidValue);
    d->micVolume = volume;
    return d->process ? d->Call("SetMicVolume", {Number(volume)}) : d->Ok();
}

int SipEngineClient::GetMicVolume() {
    return d->micVolume;
}

bool SipEngineClient::SelectVoiceCodec(int codec) {
    // Without an engine there is no codec to choose, as with an engine that is not initialised.
    return d->process ? d->Call("SelectVoiceCodec", {Number(codec)}) : d->Fail(kCodecNotSupported);
}

bool SipEngineClient::DeselectVoiceCodec(int codec) {
    // Without an engine no codec is selected, so there is nothing to undo and the call succeeds,
    // unlike SelectVoiceCodec.
    return d->process ? d->Call("DeselectVoiceCodec", {Number(codec)}) : d->Ok();
}

void SipEngineClient::EnableDonotDisturb() {
    if (d->process) d->Call("EnableDonotDisturb", {});
}

void SipEngineClient::DisableDonotDisturb() {
    if (d->process) d->Call("DisableDonotDisturb", {});
}

void SipEngineClient::PlayRing(const QString& waveFile) {
    // The file name crosses to the engine as UTF-8 text, and the result of the call is not passed
    // on; a failure shows only in LastError.
    if (d->process) d->Call("PlayRing", {waveFile.toUtf8()});
}

void SipEngineClient::StopRing() {
    if (d->process) d->Call("StopRing", {});
}
