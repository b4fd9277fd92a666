/*
 * Runs a chat server on Qt's event loop, so its state is used from a single thread and needs no
 * locks. Bytes of a socket go through Read and the connection's packet cutter to Handle, which
 * sends sign-ins to Login and lets other operations through only once UserKey is set. Answers,
 * relayed messages and texts from Command all leave through SendTo and Write, where they can be
 * held back or cut into timed pieces. Agents stay in one map for the server's lifetime, while
 * connection records come and go with their sockets. Progress is printed as event lines on
 * standard output.
 */
#include "chat/ChatServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kGreetingDelayMs = 1500;

// Flushed line by line, because standard output is block-buffered when it is a pipe and a waiting
// reader would otherwise see events late.
void Event(const QByteArray& line) {
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

QByteArray Op(const QByteArray& op, const QByteArray& content) {
    return Wire::Element('O', op) + Wire::Element('C', content);
}

// The first word of text; text keeps the rest.
QByteArray TakeWord(QByteArray& text) {
    // Trimming first lets several blanks stand before a word: "say  ann bob hi" gives "say" and
    // leaves " ann bob hi", whose leading blank the next call removes. When no blank is left, the
    // whole text is the word and text becomes empty.
    text = text.trimmed();
    const qsizetype blank = text.indexOf(' ');
    const QByteArray word = blank < 0 ? text : text.left(blank);
    text = blank < 0 ? QByteArray() : text.mid(blank + 1);
    return word;
}

}  // namespace

TChatServer::TChatServer(QList<TChatAgent> list) : server(new QTcpServer(this)) {
    // Presence at the start follows from the kind of agent: 9 is the status that logging out or
    // closing sets, so agents that need a client begin there, while a bot configured with 9 is
    // raised to 1. Ids that differ only in case share one key, and the later entry replaces the
    // earlier.
    for (TChatAgent& agent : list) {
        if (agent.Bot && agent.Status == 9) agent.Status = 1;
        if (!agent.Bot) agent.Status = 9;
        agents.insert(agent.Id.toLower(), agent);
    }
    connect(server, &QTcpServer::newConnection, this, &TChatServer::Accept);
}

TChatServer::~TChatServer() {
    // Only the records are freed here. The sockets are children of the QTcpServer, itself a child
    // of this object, and the piece timers are children of the sockets, so Qt deletes those.
    qDeleteAll(connections);
}

bool TChatServer::Listen(const QByteArray& address, int port) {
    // With port 0 the system picks a free port, which Port() then reports.
    return server->listen(QHostAddress(QString::fromLatin1(address)), quint16(port));
}

int TChatServer::Port() const {
    return server->serverPort();
}

TChatAgent* TChatServer::Agent(const QByteArray& id) {
    // The pointer refers into the map. It stays usable because entries are inserted only in the
    // constructor and are never removed.
    auto it = agents.find(id.toLower());
    return it == agents.end() ? nullptr : &it.value();
}

TChatServer::TConnection* TChatServer::Online(const QByteArray& id) {
    // An empty UserKey means nobody is signed in on that connection, so such records are skipped
    // even when the id asked for is empty.
    for (TConnection* c : connections)
        if (!c->UserKey.isEmpty() && c->UserKey == id.toLower()) return c;
    return nullptr;
}

void TChatServer::Accept() {
    // One newConnection signal may stand for several waiting sockets, hence the loop until none is
    // left.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        auto* c = new TConnection;
        c->Socket = socket;
        c->PieceTimer = new QTimer(socket);
        c->PieceTimer->setInterval(pieceGapMs);
        connections.append(c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { Read(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] { Closed(c); });
        connect(c->PieceTimer, &QTimer::timeout, this, [this, c] {
            // The timer stops only on the tick after the last piece. A packet cut up in the
            // meantime therefore still waits its gap instead of following that piece at once.
            if (c->Pieces.isEmpty()) {
                c->PieceTimer->stop();
                return;
            }
            c->Socket->write(c->Pieces.takeFirst());
            // Pushes the piece to the system now; left in Qt's buffer, it could be merged with the
            // next one.
            c->Socket->flush();
        });
    }
}

void TChatServer::Read(TConnection* c) {
    for (const QByteArray& packet : c->Cutter.Feed(c->Socket->readAll())) {
        Handle(c, packet);
        // Handling a packet can close this connection, and Closed deletes c. The check compares
        // the pointer without reading through it, and the packet list belongs to the loop, not to
        // c.
        if (!connections.contains(c)) return;
    }
}

void TChatServer::Closed(TConnection* c) {
    // Taking the record out of the list first makes a second call for the same connection do
    // nothing.
    if (!connections.removeOne(c)) return;
    c->PieceTimer->stop();
    // Cuts the socket's signals to this object before c is freed, since their lambdas hold that
    // pointer. The socket itself goes by deleteLater because this may be running inside one of its
    // own signals.
    c->Socket->disconnect(this);
    // A logged-out or displaced connection has had its UserKey cleared, so its end does not mark
    // an agent who is signed in elsewhere as gone.
    if (TChatAgent* agent = Agent(c->UserKey)) {
        agent->Status = 9;
        Event("closed " + agent->Id);
    }
    c->Socket->deleteLater();
    delete c;
}

void TChatServer::Handle(TConnection* c, const QByteArray& packet) {
    const QByteArray op = Wire::Value(packet, 'O').toUpper();
    if (op == "LOGIN") return Login(c, packet);
    TChatAgent* agent = Agent(c->UserKey);
    // Only a signed-in connection may act, and only as its own agent.
    if (!agent || Wire::Value(packet, 'U').toLower() != c->UserKey) {
        Event("ignored " + op);
        return;
    }
    Event("recv " + agent->Id + " " + op);
    const QByteArray target = Wire::Value(packet, 'T');
    const QByteArray content = Wire::Value(packet, 'C');
    if (op == "LOGOUT") {
        // The socket stays open after a logout. Further packets on it are ignored until a LOGIN
        // succeeds.
        agent->Status = 9;
        c->UserKey.clear();
        Event("logout " + agent->Id);
    } else if (op == "REQFRIENDLIST") {
        SendTo(c, Op("FRIENDLIST", FriendList(*agent)));
    } else if (op == "STATUS") {
        bool ok = false;
        const int status = content.toInt(&ok);
        // Content that is not a number leaves the status as it was.
        if (ok) agent->Status = status;
    } else if (op == "MSG") {
        Relay(*agent, target, content, Wire::Value(packet, 'F'));
    } else if (op == "ADDFRIEND") {
        TChatAgent* other = Agent(target);
        if (!other) return;
        // A bot has no client to ask, so the friendship is entered on both sides at once, the
        // sender's under the group named in the content. For any other agent the request is only
        // forwarded, the lists wait for ADDFRIENDOK, and a request to someone not on line is lost.
        if (other->Bot) {
            agent->Friends.append({content, other->Id});
            other->Friends.append({"Friends", agent->Id});
        } else {
            SendToAgent(other->Id, Wire::Element('O', "ADDFRIEND") + Wire::Element('U', agent->Id) +
                                       Wire::Element('C', content));
        }
    } else if (op == "ADDFRIENDOK") {
        // The asker files the new friend under the group it asked for; the one who accepted under its own
        // default group.
        TChatAgent* asker = Agent(target);
        if (!asker) return;
        asker->Friends.append({content, agent->Id});
        agent->Friends.append({"Friends", asker->Id});
        Event("friends " + asker->Id + " " + agent->Id + " " + Wire::GbkToUtf8(content));
    } else if (op == "DELFRIEND") {
        // One-sided: the other agent's list keeps its entry.
        agent->Friends.removeIf([&](const auto& f) { return f.second.toLower() == target.toLower(); });
    } else if (op == "MOVEFRIEND") {
        for (auto& f : agent->Friends)
            if (f.second.toLower() == target.toLower()) f.first = content;
    }
}

void TChatServer::Login(TConnection* c, const QByteArray& packet) {
    const QByteArray user = Wire::Value(packet, 'U');
    TChatAgent* agent = Agent(user);
    QByteArray reason;
    // A refusal set by the "refuse" command is looked up before the password, so it can turn away
    // a correct sign-in. take() removes it, which leaves the following attempt to the normal test.
    if (refusals.contains(user.toLower())) {
        reason = refusals.take(user.toLower());
    } else if (!agent || agent->Bot || Wire::Value(packet, 'C') != Wire::Md5HexUpper(agent->Password)) {
        reason = Wire::Utf8ToGbk("用户名或密码错误");
    }
    if (!reason.isEmpty()) {
        Event("refused " + user);
        SendTo(c, Op("LOGIN", reason));
        return;
    }
    if (TConnection* old = Online(agent->Id); old && old != c) {
        // The key must be cleared before abort(), because abort() emits disconnected at once and
        // so runs Closed, which would set the agent to 9 and report it closed. After abort() old
        // has been deleted.
        old->UserKey.clear();
        old->Socket->abort();
    }
    c->UserKey = agent->Id.toLower();
    agent->Status = 1;
    agent->AcceptNotice = Wire::Value(packet, 'M') == "S";
    Event("login " + agent->Id);
    SendTo(c, Op("LOGIN", "OK"));
    for (const auto& f : agent->Friends) {
        TChatAgent* bot = Agent(f.second);
        if (!bot || !bot->Bot || bot->Greeting.isEmpty()) continue;
        // Copies go into the timer, and the receiver is looked up again when it fires: an agent
        // who has left by then gets nothing. The LOGIN answer is already on its way, so greetings
        // follow it.
        const QByteArray to = agent->Id, botId = bot->Id, greeting = bot->Greeting;
        QTimer::singleShot(kGreetingDelayMs, this,
                           [this, to, botId, greeting] { SendToAgent(to, Msg(botId, to, greeting, "0")); });
    }
}

void TChatServer::Relay(TChatAgent& from, const QByteArray& target, const QByteArray& text,
                        const QByteArray& face) {
    const QByteArray packet = Msg(from.Id, target, text, face);
    const QByteArray t = target.toUpper();
    // These group words are tested before ids, in either case, so an agent whose id is "all"
    // cannot be addressed alone. The packet keeps the target as the sender wrote it, and the
    // sender gets no copy.
    if (t == "CO" || t == "ALL") {
        for (TConnection* c : connections)
            if (!c->UserKey.isEmpty() && c->UserKey != from.Id.toLower()) SendTo(c, packet);
        return;
    }
    if (t == "FRIEND") {
        // Friends without a connection, bots included, are passed over silently.
        for (const auto& f : from.Friends) SendToAgent(f.second, packet);
        return;
    }
    TChatAgent* to = Agent(target);
    if (!to) return;
    if (to->Bot)
        BotAnswer(*to, from.Id, text);
    else
        SendToAgent(to->Id, packet);
}

void TChatServer::BotAnswer(TChatAgent& bot, const QByteArray& to, const QByteArray& text) {
    // The literal is UTF-8 and is converted before joining, while text is already GBK; converting
    // the joined bytes would garble it.
    const QByteArray packet = Msg(bot.Id, to, Wire::Utf8ToGbk("收到：") + text, "0");
    // A zero timer sends the answer from the event loop, after the packet now being handled is
    // finished.
    QTimer::singleShot(0, this, [this, to, packet] { SendToAgent(to, packet); });
}

QByteArray TChatServer::Msg(const QByteArray& from, const QByteArray& to, const QByteArray& text,
                            const QByteArray& face) {
    // F comes last, matching the element by which TPacketCutter ends a client's MSG.
    return Wire::Element('O', "MSG") + Wire::Element('U', from) + Wire::Element('T', to) +
           Wire::Element('C', text) + Wire::Element('F', face);
}

QByteArray TChatServer::FriendList(const TChatAgent& agent) const {
    QByteArray body;
    // Each friend becomes "group:status:id:prefix:name;", for example "Friends:1:bob:Mr:Bob;".
    // Status and name are read from the map at this moment, and ids without an account are left
    // out.
    for (const auto& [group, id] : agent.Friends) {
        const auto it = agents.find(id.toLower());
        if (it == agents.end()) continue;
        const TChatAgent& f = it.value();
        body += group + ":" + QByteArray::number(f.Status) + ":" + f.Id + ":" + f.Prefix + ":" + f.Name + ";";
    }
    return body;
}

void TChatServer::SendToAgent(const QByteArray& id, const QByteArray& packet) {
    if (TConnection* c = Online(id)) SendTo(c, packet);
}

void TChatServer::SendTo(TConnection* c, const QByteArray& packet) {
    if (hold) {
        c->Held.append(packet);
        return;
    }
    Write(c, packet);
}

void TChatServer::Write(TConnection* c, const QByteArray& bytes) {
    // The direct write is allowed only while no pieces wait; otherwise this packet would overtake
    // the rest of an earlier one.
    if (splitBytes <= 0 && c->Pieces.isEmpty()) {
        c->Socket->write(bytes);
        return;
    }
    // Splitting has been switched off with pieces still queued, so the packet joins the queue
    // whole to keep the order.
    if (splitBytes <= 0) {
        c->Pieces.append(bytes);
    } else {
        // With splitBytes 4, a packet of 10 bytes becomes pieces of 4, 4 and 2. The first leaves
        // one gap after the timer starts, not immediately.
        for (qsizetype i = 0; i < bytes.size(); i += splitBytes) c->Pieces.append(bytes.mid(i, splitBytes));
    }
    if (!c->PieceTimer->isActive()) c->PieceTimer->start();
}

QByteArray TChatServer::Command(const QByteArray& line) {
    QByteArray rest = line;
    const QByteArray command = TakeWord(rest).toLower();
    if (command == "split") {
        // Text that is not a number yields 0, which turns splitting off.
        splitBytes = rest.trimmed().toInt();
    } else if (command == "gap") {
        pieceGapMs = std::max(0, rest.trimmed().toInt());
        // Existing timers take the new gap here; later connections get it in Accept.
        for (TConnection* c : connections) c->PieceTimer->setInterval(pieceGapMs);
    } else if (command == "hold") {
        hold = true;
    } else if (command == "release") {
        hold = false;
        for (TConnection* c : connections) {
            if (c->Held.isEmpty()) continue;
            // Everything held for a connection goes out as one block, so several packets can reach
            // the client in a single read. It still passes through Write and is cut up if
            // splitting is on.
            Write(c, c->Held.join());
            c->Held.clear();
        }
    } else if (command == "refuse") {
        const QByteArray user = TakeWord(rest);
        refusals.insert(user.toLower(), Wire::Utf8ToGbk(rest));
    } else if (command == "drop") {
        TConnection* c = Online(TakeWord(rest));
        if (!c) return "error not on line";
        // Closes after pending writes have gone out; the disconnected signal then leads to Closed.
        c->Socket->disconnectFromHost();
    } else if (command == "notice") {
        const QByteArray user = TakeWord(rest);
        const QByteArray packet = Op("NOTICE", Wire::Utf8ToGbk(rest));
        for (TConnection* c : connections) {
            TChatAgent* agent = Agent(c->UserKey);
            // Even "*" reaches only agents who asked for notices when they signed in.
            if (agent && agent->AcceptNotice && (user == "*" || c->UserKey == user.toLower()))
                SendTo(c, packet);
        }
    } else if (command == "addfriend") {
        const QByteArray from = TakeWord(rest);
        const QByteArray to = TakeWord(rest);
        // The sender's name is used as given and need not belong to an agent; the same holds for
        // "say".
        SendToAgent(to, Wire::Element('O', "ADDFRIEND") + Wire::Element('U', from) +
                            Wire::Element('C', Wire::Utf8ToGbk(rest)));
    } else if (command == "say") {
        const QByteArray from = TakeWord(rest);
        const QByteArray to = TakeWord(rest);
        SendToAgent(to, Msg(from, to, Wire::Utf8ToGbk(rest), "0"));
    } else if (command == "raw") {
        const QByteArray user = TakeWord(rest);
        SendToAgent(user, Wire::Utf8ToGbk(rest));
    } else if (command == "repeat") {
        // "repeat N <command>": the command N times, "%n" in it replaced by the round (0 to N-1).
        const int times = TakeWord(rest).toInt();
        for (int i = 0; i < times; ++i) {
            // replace() changes its string in place, so each round needs a fresh copy of the
            // template. "repeat 3 say ann bob %n" sends 0, 1 and 2. The first round that fails
            // ends the loop and its answer is returned.
            QByteArray round = rest;
            const QByteArray answer = Command(round.replace("%n", QByteArray::number(i)));
            if (answer != "ok") return answer;
        }
    } else if (command == "status") {
        TChatAgent* agent = Agent(TakeWord(rest));
        if (!agent) return "error no such agent";
        agent->Status = rest.trimmed().toInt();
    } else {
        return "error unknown command";
    }
    return "ok";
}
