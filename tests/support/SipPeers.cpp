/*
 * Gives tests SIP counterparts on loopback: a kamailio registrar, a small registrar inside the
 * test, a baresip phone driven over a control connection, and sipp scenarios, along with a silent
 * wave file and an engine client. The external servers follow one path: pick a port, write the
 * configuration into the object's directory, start the program and wait until the port is in use.
 * A picked port is free only at the moment of the probe, so TSipPeerPhone repeats the whole path
 * on fresh ports. Start-up failures of the programs leave their reason in error.
 */
#include "support/SipPeers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A short write counts as failure; empty content succeeds, since 0 bytes written equals size 0.
bool WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// True when something holds the UDP port on loopback.
bool UdpPortTaken(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bound without address reuse, so a port held by another socket makes bind fail. The probe
    // socket is closed at once to leave the port free for the real user.
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
    ::close(fd);
    return taken;
}

// A UDP and TCP port on loopback that was free a moment ago.
int FreeSipPort() {
    return FreeLoopbackPort();
}

// A file that cannot be opened and an empty one both give an empty array, which the registrar's
// Start takes as no configuration.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

bool TSipRegistrar::Start(const QList<User>& users, int forwardPort) {
    if (!dir.isValid()) return false;
    port = FreeSipPort();
    QByteArray subscribers =
        "id(int,auto) username(string) domain(string) password(string) ha1(string,null) "
        "ha1b(string,null)\n";
    int id = 1;
    for (const User& user : users)
        subscribers += QByteArray::number(id++) + ":" + user.Name + ":127.0.0.1:" + user.Password + ":::\n";
    // The demo run uses the same registrar.
    QByteArray config = ReadFile(QStringLiteral(QK_SOURCE_DIR "/testbed/sip/kamailio.cfg.in"));
    if (config.isEmpty()) {
        error = "no registrar configuration";
        return false;
    }
    config.replace("@PORT@", QByteArray::number(port));
    config.replace("@DB@", dir.path().toUtf8());
    config.replace("@FORWARD@", QByteArray::number(forwardPort));
    // The text database keeps one file per table, so the version table is written beside
    // subscriber. All files must be there before kamailio starts.
    if (!WriteFile(dir.filePath("subscriber"), subscribers) ||
        !WriteFile(dir.filePath("version"),
                   "id(int,auto) table_name(string) table_version(int)\n1:subscriber:7\n") ||
        !WriteFile(dir.filePath("kamailio.cfg"), config)) {
        error = "cannot write the registrar's files";
        return false;
    }
    // -DD keeps kamailio in the foreground, so the process started here is the one that gets
    // stopped. -m and -M limit shared and private memory, in megabytes.
    if (!process.StartAndWaitForPort("/usr/sbin/kamailio",
                                     {"-f", dir.filePath("kamailio.cfg"), "-DD", "-E", "-Y", dir.path(), "-m",
                                      "32", "-M", "4", "-P", dir.filePath("kamailio.pid")},
                                     "127.0.0.1", port)) {
        error = process.Error();
        return false;
    }
    return true;
}

bool TSipWireRegistrar::Start() {
    // The times stored with received datagrams are milliseconds from this point.
    clock.start();
    return socket.bind(QHostAddress::LocalHost, 0);
}

namespace {

// The value of the first header line with the name (case as a SIP stack writes it), without the line end.
QByteArray HeaderLine(const QByteArray& message, const QByteArray& name) {
    // The leading line end makes the name match at the start of a line, never in the middle of
    // another header. The comparison is case-sensitive.
    const QByteArray start = "\r\n" + name + ":";
    const qsizetype at = message.indexOf(start);
    if (at < 0) return {};
    const qsizetype end = message.indexOf("\r\n", at + 2);
    // Skips the leading line end but keeps the name: "\r\nTo: <sip:a@b>\r\n" gives "To:
    // <sip:a@b>", ready to be copied into an answer.
    return message.mid(at + 2, end - at - 2);
}

}  // namespace

// Handles the datagrams waiting now and returns; nothing is answered between calls.
void TSipWireRegistrar::Serve() {
    while (socket.hasPendingDatagrams()) {
        QByteArray bytes(int(socket.pendingDatagramSize()), '\0');
        QHostAddress from;
        quint16 port = 0;
        const qint64 size = socket.readDatagram(bytes.data(), bytes.size(), &from, &port);
        if (size < 0) continue;
        bytes.truncate(int(size));
        // Recorded before the REGISTER check, so keep-alives and other requests are kept as well.
        received << Datagram{clock.elapsed(), bytes};
        if (!bytes.startsWith("REGISTER ")) continue;
        QByteArray to = HeaderLine(bytes, "To");
        // A SIP answer needs a tag on To; one the client already sent is kept.
        if (!to.contains(";tag=")) to += ";tag=wire";
        // Via, From, Call-ID and CSeq go back unchanged because the client matches an answer to
        // its request by them. The Contact is returned with a lifetime of 120 seconds.
        const QByteArray answer = "SIP/2.0 200 OK\r\n" + HeaderLine(bytes, "Via") + "\r\n" +
                                  HeaderLine(bytes, "From") + "\r\n" + to + "\r\n" +
                                  HeaderLine(bytes, "Call-ID") + "\r\n" + HeaderLine(bytes, "CSeq") + "\r\n" +
                                  HeaderLine(bytes, "Contact") + ";expires=120\r\nContent-Length: 0\r\n\r\n";
        socket.writeDatagram(answer, from, port);
    }
}

// A keep-alive is a datagram of nothing but white space, such as two line ends; an empty datagram
// is not counted.
QList<TSipWireRegistrar::Datagram> TSipWireRegistrar::KeepAlives() const {
    QList<Datagram> keepAlives;
    for (const Datagram& d : received)
        if (!d.Bytes.isEmpty() && d.Bytes.trimmed().isEmpty()) keepAlives << d;
    return keepAlives;
}

namespace {

// Times baresip is started on fresh ports before a test gives up on its peer.
constexpr int kPeerStarts = 5;

// Same probe as UdpPortTaken but for TCP and with the opposite sense: true when the bind succeeds.
bool TcpPortFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// A SIP port whose UDP, TCP and next (TLS) ports are free now, and a control port apart from them.
TSipPeerPhone::Ports FreePeerPorts() {
    TSipPeerPhone::Ports ports;
    // If no try fits, the last port is used all the same, and a failed start is left to the
    // attempts in Start.
    for (int tries = 0; tries < 50; ++tries) {
        ports.Sip = FreeSipPort();
        // Sip must stay below 65535 so that Sip + 1 is still a port. Sip's own TCP side was probed
        // when it was picked, which leaves its UDP side and the next TCP port to check.
        if (ports.Sip > 0 && ports.Sip < 65535 && !UdpPortTaken(ports.Sip) && TcpPortFree(ports.Sip + 1))
            break;
    }
    // With Sip 5060, neither 5060 nor 5061 will do for control.
    do ports.Control = FreeLoopbackPort();
    while (ports.Control == ports.Sip || ports.Control == ports.Sip + 1);
    return ports;
}

}  // namespace

// PickPorts holds the function itself, not its result, so each launch gets a new pair.
TSipPeerPhone::TSipPeerPhone() : PickPorts(FreePeerPorts) {
    QObject::connect(&control, &QTcpSocket::readyRead, [this] { Read(); });
}

// Asks baresip to quit by itself and gives it up to two seconds to end; this needs the control
// connection still open.
TSipPeerPhone::~TSipPeerPhone() {
    if (process.IsRunning() && control.state() == QAbstractSocket::ConnectedState) {
        Command("quit");
        control.waitForBytesWritten(1000);
        WaitUntil([this] { return !process.IsRunning(); }, 2000);
    }
}

bool TSipPeerPhone::Start(const QByteArray& domain, const QByteArray& user, const QByteArray& password,
                          bool autoAnswer) {
    if (!dir.isValid()) return false;
    // A port picked free can be taken by another process before baresip binds it: baresip then ends at once
    // (its SIP or TLS port) or runs without its control port, where another program may answer. Either way
    // it is stopped and started again on fresh ports, a bounded number of times.
    QStringList failures;
    for (int attempt = 0; attempt < kPeerStarts; ++attempt) {
        if (Launch(domain, user, password, autoAnswer) && Connect()) return true;
        // Saved before the next attempt overwrites error, so the final text tells why each attempt
        // failed.
        failures << error;
        Drop();
    }
    error = failures.join(" | ");
    return false;
}

// Forgets everything heard from the failed program. A leftover REGISTER_OK or "OK" answer would
// make the next Connect succeed at once, and consumed has to return to 0 together with events or
// WaitForEvent would skip the new ones.
void TSipPeerPhone::Drop() {
    control.abort();
    process.Stop();
    buffer.clear();
    events.clear();
    lastResponse.clear();
    consumed = 0;
}

bool TSipPeerPhone::Launch(const QByteArray& domain, const QByteArray& user, const QByteArray& password,
                           bool autoAnswer) {
    const Ports ports = PickPorts();
    const int sipPort = ports.Sip;
    const int controlPort = ports.Control;
    // Sound comes from a generated 440 Hz tone and goes to a bridge device, so no sound hardware
    // is needed. The control module listens on the port that Connect uses later.
    const QByteArray config =
        "poll_method epoll\n"
        "sip_listen 127.0.0.1:" +
        QByteArray::number(sipPort) +
        "\n"
        "net_interface 127.0.0.1\n"
        "call_local_timeout 120\n"
        "call_max_calls 4\n"
        "audio_player aubridge,peer\n"
        "audio_source ausine,440\n"
        "audio_alert aubridge,peer\n"
        "ausrc_srate 48000\n"
        "ausrc_channels 2\n"
        "module_path /usr/lib/baresip/modules\n"
        "module g711.so\n"
        "module ausine.so\n"
        "module aubridge.so\n"
        "module_app account.so\n"
        "module_app menu.so\n"
        "module_app ctrl_tcp.so\n"
        "ctrl_tcp_listen 127.0.0.1:" +
        QByteArray::number(controlPort) + "\n";
    const QByteArray account = "<sip:" + user + "@" + domain + ">;auth_pass=" + password +
                               ";outbound=\"sip:" + domain +
                               "\";answermode=" + (autoAnswer ? "auto" : "manual") + ";regint=600\n";
    if (!WriteFile(dir.filePath("config"), config) || !WriteFile(dir.filePath("accounts"), account) ||
        !WriteFile(dir.filePath("contacts"), "")) {
        error = "cannot write the peer phone's files";
        return false;
    }
    if (!process.StartAndWaitForPort("/usr/bin/baresip", {"-f", dir.path()}, "127.0.0.1", controlPort)) {
        error = process.Error();
        return false;
    }
    // Set once the port has answered, for Connect, which runs next.
    listeningControlPort = controlPort;
    return true;
}

bool TSipPeerPhone::Connect() {
    control.connectToHost("127.0.0.1", quint16(listeningControlPort));
    if (!control.waitForConnected(5000)) {
        error = "no control connection: " + control.errorString();
        return false;
    }
    // The registration may be over before the control connection is: ask for it too. Only baresip answers
    // on its control port, so an answer also shows the port is its own.
    const bool registered = WaitUntil([this] {
        // Lets the socket take in waiting bytes, which reach events and lastResponse through Read.
        control.waitForReadyRead(0);
        for (const QJsonObject& e : events)
            if (e.value("type").toString() == "REGISTER_OK") return true;
        if (lastResponse.contains(QLatin1String("OK"))) return true;
        // Asked again on each round until an answer contains "OK"; an answer that comes within the
        // 100 ms below is judged on the next round.
        Command("reginfo");
        control.waitForReadyRead(100);
        return false;
    });
    if (!registered) {
        error = "the peer phone did not register (or another program holds its control port)";
        return false;
    }
    return true;
}

// Sends one request as a netstring: the 7 bytes {"a":1} would go out as 7:{"a":1}, with the comma
// closing the frame. The length counts bytes of the UTF-8 text, not characters. True means the
// frame was taken whole and sending began; the answer arrives later in lastResponse.
bool TSipPeerPhone::Command(const QByteArray& command, const QByteArray& params) {
    QJsonObject object{
        {"command", QString::fromUtf8(command)}, {"params", QString::fromUtf8(params)}, {"token", "qk"}};
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    const QByteArray frame = QByteArray::number(json.size()) + ":" + json + ",";
    return control.write(frame) == frame.size() && control.flush();
}

// TCP may split or join frames, so bytes gather in buffer: whole frames are taken off the front
// and a partial one waits for the next signal.
void TSipPeerPhone::Read() {
    buffer += control.readAll();
    // Netstrings: length ":" payload ",".
    for (;;) {
        const int colon = buffer.indexOf(':');
        if (colon <= 0) return;
        bool ok = false;
        const int length = buffer.left(colon).toInt(&ok);
        // Without a readable length the start of the next frame is unknown, so all the buffered
        // bytes are dropped.
        if (!ok || length < 0) {
            buffer.clear();
            return;
        }
        // For "5:hello," colon is 1 and length 5, so the frame takes 1 + 1 + 5 + 1 = 8 bytes.
        if (buffer.size() < colon + 1 + length + 1) return;
        const QByteArray payload = buffer.mid(colon + 1, length);
        buffer.remove(0, colon + 1 + length + 1);
        const QJsonObject object = QJsonDocument::fromJson(payload).object();
        // Events and command answers share the stream: events are all kept in order, while of the
        // answers just the latest is.
        if (object.value("event").toBool())
            events << object;
        else if (object.value("response").toBool())
            lastResponse = object.value("data").toString();
    }
}

// Looks through events from consumed onward, including those that came before the call. Events
// passed over on the way are gone for later waits, so a test must wait for events in the order
// they occur.
bool TSipPeerPhone::WaitForEvent(const QByteArray& type, QJsonObject* event) {
    const QString wanted = QString::fromUtf8(type);
    return WaitUntil([&] {
        control.waitForReadyRead(0);
        for (; consumed < events.size(); ++consumed) {
            if (events[consumed].value("type").toString() == wanted) {
                if (event) *event = events[consumed];
                // Steps past the match, so the next wait for this type needs another event.
                ++consumed;
                return true;
            }
        }
        return false;
    });
}

// Answers an INVITE with the given code and reason, then awaits the ACK. The bracketed words in
// the scenario are sipp's own: the last_ ones copy that header from the request received.
bool TSipScriptedPeer::StartAnswering(int code, const QByteArray& reason) {
    if (!dir.isValid()) return false;
    port = FreeSipPort();
    const QByteArray scenario = R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<scenario name="answer">
  <recv request="INVITE" />
  <send>
    <![CDATA[
SIP/2.0 @CODE@ @REASON@
[last_Via:]
[last_From:]
[last_To:];tag=[pid]SIPpTag01[call_number]
[last_Call-ID:]
[last_CSeq:]
Content-Length: 0

    ]]>
  </send>
  <recv request="ACK" />
</scenario>
)";
    QByteArray text = scenario;
    text.replace("@CODE@", QByteArray::number(code)).replace("@REASON@", reason);
    return StartScenario(text);
}

bool TSipScriptedPeer::StartRegistrar(int expires, bool answerOnce, int onPort) {
    if (!dir.isValid()) return false;
    // 0 picks a new port; another value lets a registrar come back where the client expects it.
    port = onPort ? onPort : FreeSipPort();
    // Makes StartScenario add "-m 1", with which sipp ends after one call.
    once = answerOnce;
    // A registrar coming back waits for the one that went away to let go of the port.
    if (onPort && !WaitUntil([this] { return !UdpPortTaken(port); })) {
        error = "the registrar's port is still taken";
        return false;
    }
    QByteArray text = R"(<?xml version="1.0" encoding="ISO-8859-1" ?>
<scenario name="registrar">
  <recv request="REGISTER" />
  <send>
    <![CDATA[
SIP/2.0 200 OK
[last_Via:]
[last_From:]
[last_To:];tag=[pid]SIPpTag01[call_number]
[last_Call-ID:]
[last_CSeq:]
[last_Contact:];expires=@EXPIRES@
Expires: @EXPIRES@
Content-Length: 0

    ]]>
  </send>
</scenario>
)";
    // Both lifetimes, on the Contact and in the Expires header, get the same value.
    return StartScenario(text.replace("@EXPIRES@", QByteArray::number(expires)));
}

bool TSipScriptedPeer::StartScenario(const QByteArray& scenario) {
    if (!WriteFile(dir.filePath("scenario.xml"), scenario)) return false;
    // sipp serves UDP here, so a TCP connection would not show that it is up; the wait is for its
    // UDP port to be held.
    if (!process.StartAndWaitUntil(
            "/usr/bin/sipp",
            QStringList{"-sf", dir.filePath("scenario.xml"), "-i", "127.0.0.1", "-p", QString::number(port),
                        "-trace_msg", "-message_file", dir.filePath("messages.log"), "-nostdin"} +
                (once ? QStringList{"-m", "1"} : QStringList()),
            [this] { return UdpPortTaken(port); })) {
        error = process.Error();
        return false;
    }
    return true;
}

// Sends the request from a fresh port and blocks until sipp has ended. The text lies inside a
// CDATA block, so it must not contain "]]>".
bool TSipScriptedPeer::SendOnce(const QByteArray& request, int targetPort) {
    if (!dir.isValid()) return false;
    const QByteArray scenario =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<scenario name=\"send\">\n"
        "  <send><![CDATA[\n" +
        request + "\n  ]]></send>\n  <pause milliseconds=\"100\"/>\n</scenario>\n";
    if (!WriteFile(dir.filePath("send.xml"), scenario)) return false;
    // A process of its own, so a scenario already running in this object goes on.
    QProcess sipp;
    sipp.start("/usr/bin/sipp",
               {"127.0.0.1:" + QString::number(targetPort), "-sf", dir.filePath("send.xml"), "-m", "1", "-i",
                "127.0.0.1", "-p", QString::number(FreeSipPort()), "-nostdin", "-timeout", "20s"});
    // Generous: sipp only has to start, send and pause.
    if (!sipp.waitForFinished(30000)) {
        error = "sipp did not end: " + QString::fromLocal8Bit(sipp.readAllStandardError());
        sipp.kill();
        // Lets the killed program end before its QProcess is destroyed.
        sipp.waitForFinished(5000);
        return false;
    }
    // 1: the call "failed", as sipp counts it when the other side answers what the scenario does not await.
    if (sipp.exitStatus() != QProcess::NormalExit || (sipp.exitCode() != 0 && sipp.exitCode() != 1)) {
        error = "sipp failed: " +
                QString::fromLocal8Bit(sipp.readAllStandardError() + sipp.readAllStandardOutput());
        return false;
    }
    return true;
}

// Gives the trace the running scenario has written so far, or nothing while there is no file;
// SendOnce writes no trace here.
QByteArray TSipScriptedPeer::Messages() const {
    QFile file(dir.filePath("messages.log"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteSilenceWave(const QString& path) {
    // One second of sound: 8000 samples of two bytes are 16000 data bytes, in a file of 16044.
    const quint32 rate = 8000, samples = 8000;
    const quint32 dataBytes = samples * 2;
    QByteArray wave;
    // Appends the value's bytes as they lie in memory, which on a little-endian machine is the
    // order RIFF requires.
    auto u32 = [&](quint32 v) { wave.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { wave.append(reinterpret_cast<const char*>(&v), 2); };
    wave += "RIFF";
    // The RIFF size leaves out its own 8 leading bytes: 36 + 16000 = 16036.
    u32(36 + dataBytes);
    wave += "WAVEfmt ";
    // The format block is 16 bytes: PCM, one channel, 8000 samples and 16000 bytes a second, 2
    // bytes a sample, 16 bits.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wave += "data";
    u32(dataBytes);
    wave += QByteArray(int(dataBytes), '\0');
    return WriteFile(path, wave);
}

// Points the client at the engine program in the build directory and has it use files, with
// playFile as the one to play.
std::unique_ptr<SipEngineClient> MakeTestSipEngine(const QString& playFile, int checkEveryMs) {
    SipEngineClient::Options options;
    options.CheckEveryMs = checkEveryMs;
    options.Program = QStringLiteral(QK_BINARY_DIR "/client/qk-sipengine");
    options.UseFiles = true;
    options.PlayFile = playFile;
    return std::make_unique<SipEngineClient>(options);
}
