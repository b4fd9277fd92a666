/*
 * Serves the desk's requests on a local socket by running them on a SipUserAgent. Read cuts the
 * incoming bytes into messages; a call goes through Answer to a table of operations keyed by name,
 * which unpack the arguments and call the agent. The agent's events come in through the event
 * writer and leave by the same Send as the replies, so both share one stream. Once Close has set
 * the closed flag, nothing more is read or sent.
 */
#include "phone/SipEngineServer.h"

#include "phone/SipUserAgent.h"

#include <QLocalSocket>

#include <map>

namespace {

// A request's arguments, read by position; any that is missing or no number marks the request bad.
class Arguments {
public:
    explicit Arguments(QByteArrayList list) : list(std::move(list)) {}
    int Int(int i) {
        int value = 0;
        // A bad argument reads as 0 and the flag stays set, so callers can read all their
        // arguments first and check once with Good.
        if (i >= list.size() || !SipEngineWire::ToInt(list[i], value)) bad = true;
        return value;
    }
    QByteArray Bytes(int i) {
        if (i >= list.size()) bad = true;
        // Past the end, value gives an empty array where indexing would be out of range.
        return list.value(i);
    }
    // True when every argument read was good and there were exactly count of them.
    bool Good(int count) {
        // A wrong count is stored in the flag as well as returned, so that Answer sees it through
        // Bad and reports kInvalidValue.
        if (list.size() != count) bad = true;
        return !bad;
    }
    bool Bad() const { return bad; }

private:
    const QByteArrayList list;
    bool bad = false;
};

using Operation = std::function<bool(SipUserAgent& agent, Arguments& a, QByteArrayList& extra)>;

Operation NoArguments(void (SipUserAgent::*operation)()) {
    return [operation](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
        if (!a.Good(0)) return false;
        (agent.*operation)();
        // The agent's method returns nothing, so true only says that it was called.
        return true;
    };
}

Operation OneNumber(bool (SipUserAgent::*operation)(int)) {
    return [operation](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
        const int value = a.Int(0);
        // The value is read before this line because Good judges only reads already made; a bad
        // request then stops short of the agent. For IsLineBusy the result is the answer itself,
        // not a sign of success.
        return a.Good(1) && (agent.*operation)(value);
    };
}

Operation DeviceNames(QStringList (SipUserAgent::*operation)()) {
    return [operation](SipUserAgent& agent, Arguments& a, QByteArrayList& extra) {
        if (!a.Good(0)) return false;
        // Each name becomes a field of its own behind the error code; without devices the reply
        // simply ends there.
        for (const QString& name : (agent.*operation)()) extra << name.toUtf8();
        return true;
    };
}

// Maps a request's name to the code that unpacks it. An operation without an entry, such as MyIP
// or GetSpkVolume, is answered as an invalid value.
const std::map<QByteArray, Operation>& Operations() {
    static const std::map<QByteArray, Operation> operations = {
        {"Initialize",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             // The nine fields are taken by position, so the sender must keep this order. A port
             // that is no number leaves 0 here, but Good(9) then keeps the account from the agent.
             SipUserAgent::Account account;
             account.ListenAddress = a.Bytes(0);
             account.ListenPort = a.Int(1);
             account.DisplayName = a.Bytes(2);
             account.UserName = a.Bytes(3);
             account.Domain = a.Bytes(4);
             account.OutboundProxy = a.Bytes(5);
             account.Password = a.Bytes(6);
             account.Lines = a.Int(7);
             account.KeepAliveSeconds = a.Int(8);
             return a.Good(9) && agent.Initialize(account);
         }},
        {"UnInitialize", NoArguments(&SipUserAgent::UnInitialize)},
        {"OpenLine",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             const int line = a.Int(0);
             const QByteArray address = a.Bytes(1);
             const int port = a.Int(2);
             return a.Good(3) && agent.OpenLine(line, address, port);
         }},
        {"RegisterToProxy", OneNumber(&SipUserAgent::RegisterToProxy)},
        {"EnableKeepAlive",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             const int seconds = a.Int(0);
             if (!a.Good(1)) return false;
             agent.EnableKeepAlive(seconds);
             return true;
         }},
        {"EnableEchoNoiseCancellation", NoArguments(&SipUserAgent::EnableEchoNoiseCancellation)},
        {"InputDeviceNames", DeviceNames(&SipUserAgent::InputDeviceNames)},
        {"OutputDeviceNames", DeviceNames(&SipUserAgent::OutputDeviceNames)},
        {"IsLineBusy", OneNumber(&SipUserAgent::IsLineBusy)},
        {"Connect",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             const int line = a.Int(0);
             const QByteArray user = a.Bytes(1);
             const int input = a.Int(2), output = a.Int(3);
             return a.Good(4) && agent.Connect(line, user, input, output);
         }},
        {"Disconnect", OneNumber(&SipUserAgent::Disconnect)},
        {"AcceptCall",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             const int line = a.Int(0);
             const QByteArray callId = a.Bytes(1);
             const int input = a.Int(2), output = a.Int(3);
             return a.Good(4) && agent.AcceptCall(line, callId, input, output);
         }},
        {"RejectCall",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             const QByteArray callId = a.Bytes(0);
             return a.Good(1) && agent.RejectCall(callId);
         }},
        {"TransferCall",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             const int line = a.Int(0);
             const QByteArray user = a.Bytes(1);
             return a.Good(2) && agent.TransferCall(line, user);
         }},
        {"DigitDTMF",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             const int line = a.Int(0);
             const QByteArray digit = a.Bytes(1);
             return a.Good(2) && agent.DigitDTMF(line, digit);
         }},
        {"SetSpkVolume", OneNumber(&SipUserAgent::SetSpkVolume)},
        {"SetMicVolume", OneNumber(&SipUserAgent::SetMicVolume)},
        {"SelectVoiceCodec", OneNumber(&SipUserAgent::SelectVoiceCodec)},
        {"DeselectVoiceCodec", OneNumber(&SipUserAgent::DeselectVoiceCodec)},
        {"EnableDonotDisturb", NoArguments(&SipUserAgent::EnableDonotDisturb)},
        {"DisableDonotDisturb", NoArguments(&SipUserAgent::DisableDonotDisturb)},
        {"PlayRing",
         [](SipUserAgent& agent, Arguments& a, QByteArrayList&) {
             const QString file = QString::fromUtf8(a.Bytes(0));
             if (!a.Good(1)) return false;
             agent.PlayRing(file);
             return true;
         }},
        {"StopRing", NoArguments(&SipUserAgent::StopRing)},
    };
    return operations;
}

}  // namespace

SipEngineServer::SipEngineServer(SipUserAgent& agent)
    : agent(agent), events([this](const QByteArrayList& message) { Send(message); }) {
    // The agent keeps a pointer to the writer from here until the destructor, so it must outlive
    // this server. Events raised before Open are dropped by Send, as there is no socket yet.
    agent.SetListener(&events);
}

SipEngineServer::~SipEngineServer() {
    // Detached first, so the agent is not left with a pointer to a writer that is about to be
    // destroyed.
    agent.SetListener(nullptr);
    delete socket;
}

bool SipEngineServer::Open(int descriptor) {
    // The socket has no parent and belongs to this object. If the descriptor is refused, it stays
    // until the destructor deletes it.
    socket = new QLocalSocket;
    if (!socket->setSocketDescriptor(descriptor)) return false;
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this] { Read(); });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this] { Close(); });
    // What came before the connection was watched.
    Read();
    return true;
}

QByteArrayList SipEngineServer::Answer(const QByteArrayList& request) {
    const QByteArray number = request.value(1);
    const auto found = Operations().find(request.value(2));
    // An unknown name still gets a reply under its own number, so the desk need not wait in vain:
    // "call", "7", "Foo" gives "reply", "7", "0", "33".
    if (request.size() < 3 || request[0] != "call" || found == Operations().end())
        return {"reply", number, "0", SipEngineWire::Number(SipUserAgent::kInvalidValue)};
    Arguments arguments(request.mid(3));
    QByteArrayList extra;
    const bool ok = found->second(agent, arguments, extra);
    // With bad arguments the agent was not called, and its last error would belong to an earlier
    // operation.
    const int error = arguments.Bad() ? int(SipUserAgent::kInvalidValue) : agent.LastError();
    return QByteArrayList{"reply", number, ok ? "1" : "0", SipEngineWire::Number(error)} + extra;
}

void SipEngineServer::Read() {
    if (closed || !socket) return;
    reader.Append(socket->readAll());
    QByteArrayList message;
    for (;;) {
        const auto result = reader.Next(message);
        // A partial frame stays in the reader until more bytes arrive.
        if (result == SipEngineFrameReader::kNeedMore) return;
        if (result == SipEngineFrameReader::kMalformed) {
            Close();
            return;
        }
        // The ping does not touch the agent, but it is handled on the same thread, so an operation
        // that blocks also holds back the pong.
        if (message.size() == 2 && message[0] == "ping") {
            Send({"pong", message[1]});
        } else if (message.value(0) == "call") {
            Send(Answer(message));
        } else {
            Close();
            return;
        }
        // The connection may have closed while the message was handled; the messages still
        // buffered are then left alone.
        if (closed) return;
    }
}

void SipEngineServer::Send(const QByteArrayList& message) {
    if (closed || !socket) return;
    socket->write(SipEngineWire::Encode(message));
    // Pushes the bytes out now, so a reply does not wait while the next request runs.
    socket->flush();
}

void SipEngineServer::Close() {
    if (closed) return;
    // Set before the callback, so a call that leads back here returns at once and OnClosed runs no
    // more than once. The callback must not destroy this server, as Read may still look at closed
    // afterwards.
    closed = true;
    if (OnClosed) OnClosed();
}
