/*
 * Runs the messaging connection as a chain of socket and timer callbacks. Connect opens the
 * socket, SocketConnect sends LOGIN, and received bytes pass through the stream reader into the
 * waiting queue, from which Run feeds HandleMessage. The handlers there update the sign-in state,
 * friend tree and friend requests, and report through optional window callbacks and signals.
 * connectionOpen separates an established connection from one still being opened: Send needs it,
 * and the logout signal depends on it. Closing filters the queue before showing offline, so texts
 * already received can still be handled afterwards.
 */
#include "chat/ChatClient.h"

#include "chat/ImPacket.h"
#include "chat/Presence.h"
#include "chat/ShownText.h"
#include "console/base/Cipher.h"
#include "console/base/Gbk.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

constexpr char kMessageSound[] = "msg.wav";

bool EqualsIgnoringCase(const QByteArray& text, const char* word) {
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The socket and timers are children of context, which owns them; the raw pointers are never
// deleted by hand. context must stay declared before them in the class, because members are
// initialised in declaration order and it has to exist as their parent.
TChatClient::TChatClient(const QByteArray& host, int port, TChatWindows windows)
    : Windows(std::move(windows)),
      host(host),
      port(port),
      context(std::make_unique<QObject>()),
      socket(new QTcpSocket(context.get())),
      refreshTimer(new QTimer(context.get())),
      loginTimer(new QTimer(context.get())) {
    QObject::connect(socket, &QTcpSocket::connected, context.get(), [this] { SocketConnect(); });
    QObject::connect(socket, &QTcpSocket::readyRead, context.get(), [this] { SocketRead(); });
    QObject::connect(socket, &QTcpSocket::disconnected, context.get(), [this] { SocketDisconnect(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, context.get(), [this] { SocketError(); });
    // Unread input stays with the system, which holds the server back, rather than in this process.
    socket->setReadBufferSize(kReadChunkBytes);
    SetTrayIcon(Status);
    refreshTimer->setInterval(kFriendListIntervalMs);
    QObject::connect(refreshTimer, &QTimer::timeout, context.get(), [this] { FriendListTimer(); });
    // Runs for the client's whole life, signed in or not; FriendListTimer does nothing while
    // Logined is false.
    refreshTimer->start();
    loginTimer->setSingleShot(true);
    QObject::connect(loginTimer, &QTimer::timeout, context.get(), [this] { LoginTimedOut(); });
}

TChatClient::~TChatClient() {
    // The windows may be going too: nothing is reported from here on.
    blockSignals(true);
    // With the callbacks emptied, the null checks in the closing steps below skip each window
    // call.
    Windows = {};
    waiting.clear();
    Logout();
    CloseConnection();
}

void TChatClient::Connect(const QByteArray& userName, const QByteArray& password, bool acceptNotice) {
    // A connection that is open or still being opened is given up for the new one.
    if (socket->state() != QAbstractSocket::UnconnectedState) CloseConnection();
    // Replaced only after the old connection is closed, because ShowOffline writes the offline
    // status into the record User holds at that moment.
    User = std::make_unique<TChatUser>(userName, password, acceptNotice);
    LoginRefused = false;
    reader.Clear();
    // Started before connectToHost, so the limit also covers a connection attempt that never
    // completes.
    loginTimer->start(LoginTimeoutMs);
    socket->connectToHost(QString::fromLatin1(host), quint16(port));
    if (Windows.EnableChatSheets) Windows.EnableChatSheets(true);
}

bool TChatClient::IsConnecting() const {
    return socket->state() != QAbstractSocket::UnconnectedState;
}

void TChatClient::Logout() {
    const bool active = Logined || socket->state() != QAbstractSocket::UnconnectedState;
    // LOGOUT must be written before ResetOffline: CloseConnection clears connectionOpen, after
    // which Send drops packets, and flushes what was written before.
    if (Logined && User) Send(TImPacket::Logout(User->UserName));
    if (active) ResetOffline();
}

void TChatClient::ResetOffline() {
    CloseConnection();
}

// Every end of the connection passes here: the state goes back to offline, and OnLogouted follows when a
// connection had been open.
void TChatClient::CloseConnection() {
    // Remembered and cleared before anything else, so a window callback that leads back here finds
    // the connection already closed, and OnLogouted is emitted once per opened connection.
    const bool wasOpen = connectionOpen;
    connectionOpen = false;
    loginTimer->stop();
    reader.Clear();
    // Run may still be working through this queue when a handler closes the connection, so the
    // queue is filtered rather than cleared.
    KeepTextsOnly();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        // What was handed to the socket goes out before it closes; unread input is dropped first, since
        // closing with unread input would reset the connection and could lose it.
        socket->flush();
        socket->readAll();
        // Keeps abort from emitting disconnected back into SocketDisconnect.
        const QSignalBlocker quiet(socket);
        socket->abort();
    }
    ShowOffline();
    // Emitted last, so listeners see the finished offline state and may start a new connection
    // from here.
    if (wasOpen) emit OnLogouted(this);
}

void TChatClient::ShowOffline() {
    FriendTree.Clear();
    if (Windows.FriendTreeChanged) Windows.FriendTreeChanged();
    if (Windows.EnableChatSheets) Windows.EnableChatSheets(false);
    Logined = false;
    Status = Presence::Offline;
    if (User) User->Status = Status;
    SetTrayIcon(Status);
}

void TChatClient::SetTrayIcon(int index) {
    if (Windows.SetTrayIconIndex) Windows.SetTrayIconIndex(index);
}

void TChatClient::Send(const QByteArray& packet) {
    // Without an open connection the packet is dropped, as the protocol allows.
    if (connectionOpen && socket->state() == QAbstractSocket::ConnectedState) socket->write(packet);
}

void TChatClient::RequestFriendList() {
    if (User) Send(TImPacket::ReqFriendList(User->UserName));
}

void TChatClient::AddFriend(const QByteArray& group, const QByteArray& friendId) {
    if (User) Send(TImPacket::AddFriend(User->UserName, friendId, group));
}

void TChatClient::DelFriend(const QByteArray& friendId) {
    if (User) Send(TImPacket::DelFriend(User->UserName, friendId));
}

void TChatClient::MoveFriend(const QByteArray& friendId, const QByteArray& group) {
    if (User) Send(TImPacket::MoveFriend(User->UserName, friendId, group));
}

// The status is taken over locally even when Send drops the packet. A later successful sign-in
// replaces it with Presence::Idle.
void TChatClient::SetStatus(quint8 status) {
    if (User) Send(TImPacket::Status(User->UserName, status));
    Status = status;
    if (User) User->Status = status;
    SetTrayIcon(status);
}

void TChatClient::SendMsg(const QByteArray& target, const QByteArray& text, const QByteArray& face) {
    if (User) Send(TImPacket::Msg(User->UserName, target, text, face));
}

void TChatClient::FriendListTimer() {
    if (Logined) RequestFriendList();
}

void TChatClient::MsgEntered() {
    emit OnMsgEntered(this);
}

void TChatClient::SocketConnect() {
    // Must come before Send, which drops packets while this is false. The password goes out as its
    // MD5 digest in upper-case hex.
    connectionOpen = true;
    if (User) Send(TImPacket::Login(User->UserName, MD5HexUpper(User->Password), User->AcceptNotice));
}

void TChatClient::SocketRead() {
    // A scheduled run reads the socket itself. Starting another here would handle more packets
    // before the window has had its turn.
    if (!runScheduled) Run();
}

void TChatClient::Run() {
    // Cleared first, so that this run can schedule its own successor.
    runScheduled = false;
    QElapsedTimer clock;
    clock.start();
    // A counter rather than a flag: if a handler lets events through and a second run starts
    // inside this one, its end does not make the outer run look finished.
    ++runDepth;
    for (int handled = 0;;) {
        if (waiting.empty()) {
            // Only reading depends on the connection; packets kept after a close are still
            // handled. A chunk may complete no packet, in which case the loop simply reads again.
            if (!connectionOpen || socket->bytesAvailable() <= 0) break;
            Read(kReadChunkBytes);
            continue;
        }
        // The handled > 0 test guarantees progress of one packet per run even when the time is
        // already used up. With 450 quick packets waiting, the runs handle 200, 200 and 50.
        if (handled >= kPacketsPerRun || (handled > 0 && clock.elapsed() >= kRunMs)) {
            ScheduleRun();
            break;
        }
        // Moved out and removed before handling, because a handler may close the connection, and
        // KeepTextsOnly then erases from this same queue.
        const QByteArray packet = std::move(waiting.front());
        waiting.pop_front();
        HandleMessage(packet);
        ++handled;
    }
    --runDepth;
    if (ringDue && Windows.PlaySound) Windows.PlaySound(kMessageSound);
    if (balloonDue && Windows.ShowTrayBalloon) Windows.ShowTrayBalloon(balloonTitle, balloonText);
    ringDue = balloonDue = false;
    balloonTitle.clear();
    balloonText.clear();
}

void TChatClient::ScheduleRun() {
    if (runScheduled) return;
    runScheduled = true;
    Later([this] {
        if (runScheduled) Run();
    });
}

void TChatClient::Read(qint64 maxBytes) {
    // The reader's count of dropped bytes is compared before and after, so one read logs at most
    // one line however many elements it lost.
    const qsizetype droppedBefore = reader.DroppedBytes();
    Queue(reader.Feed(socket->read(maxBytes)));
    if (reader.DroppedBytes() != droppedBefore)
        WriteLog("messaging: an element longer than " +
                 QByteArray::number(TImStreamReader::kMaxElementBytes) + " bytes dropped with its packet");
}

void TChatClient::Queue(const QList<QByteArray>& packets) {
    for (const QByteArray& packet : packets) waiting.push_back(packet);
}

void TChatClient::SocketDisconnect() {
    // Qt reports a close by the server both as an error and as a disconnect; the second of the two
    // finds connectionOpen false and stops here.
    if (!connectionOpen) return;
    // The server may have written a last packet just before closing; what the system still holds is at
    // most one chunk.
    while (socket->bytesAvailable() > 0) Read(socket->bytesAvailable());
    // Must precede CloseConnection, which clears the reader and with it a last packet not yet
    // taken out.
    EndOfStream();
    CloseConnection();
    // Texts that survived the close have no further readyRead to start a run for them.
    if (!waiting.empty()) ScheduleRun();
}

void TChatClient::EndOfStream() {
    // A packet is handled only whole: one the end cut off is dropped.
    const qsizetype droppedBefore = reader.DroppedBytes();
    const QByteArray last = reader.Finish();
    if (reader.DroppedBytes() != droppedBefore)
        WriteLog("messaging: the connection ended inside a packet; " +
                 QByteArray::number(reader.DroppedBytes() - droppedBefore) + " bytes dropped");
    if (!last.isEmpty()) waiting.push_back(last);
}

// A LOGIN left in the queue would set Logined again after the client went offline, and an old
// FRIENDLIST would refill the cleared tree.
void TChatClient::KeepTextsOnly() {
    std::erase_if(waiting, [](const QByteArray& packet) {
        const QByteArray op = TImPacket::Read(packet).Operation;
        return !EqualsIgnoringCase(op, "MSG") && !EqualsIgnoringCase(op, "NOTICE");
    });
}

void TChatClient::WriteLog(const QByteArray& line) {
    if (Windows.WriteLog) Windows.WriteLog(line);
}

void TChatClient::SocketError() {
    // After connecting, any error ends the connection. Before, the connection could not be opened: the
    // client stays offline without a word, and reconnecting is left to the main window.
    if (connectionOpen) {
        SocketDisconnect();
        return;
    }
    loginTimer->stop();
    const QSignalBlocker quiet(socket);
    socket->abort();
}

// Operations are matched without regard to case, and an unknown one is ignored without a log line.
// The truncation test comes first, so no handler sees partial fields.
void TChatClient::HandleMessage(const QByteArray& text) {
    const TImPacket packet = TImPacket::Read(text);
    const QByteArray& op = packet.Operation;
    if (packet.IsTruncated()) {
        WriteLog("messaging: an incomplete " + op + " packet dropped: " + ShownText(text, kBoxTextBytes));
        return;
    }
    if (EqualsIgnoringCase(op, "LOGIN")) {
        HandleLoginReply(packet.Content);
    } else if (EqualsIgnoringCase(op, "NOTICE")) {
        RingAndBalloon({}, {});
        if (Windows.ShowNotice) Windows.ShowNotice(packet.Content);
    } else if (EqualsIgnoringCase(op, "MSG")) {
        HandleMsg(packet.User, packet.Target, packet.Content, packet.FaceIndex);
    } else if (EqualsIgnoringCase(op, "FRIENDLIST")) {
        LoadFriendList(packet.Content);
    } else if (EqualsIgnoringCase(op, "ADDFRIEND")) {
        AddFriendRequest(packet.User, packet.Content);
    }
}

void TChatClient::LoginTimedOut() {
    // Dividing by 1000.0 keeps fractions: 30000 is logged as 30, 2500 as 2.5.
    WriteLog("messaging: no answer to the sign-in from " + host + ":" + QByteArray::number(port) +
             " within " + QByteArray::number(LoginTimeoutMs / 1000.0) + " s");
    CloseConnection();
}

void TChatClient::HandleLoginReply(const QByteArray& reply) {
    loginTimer->stop();
    // Any reply other than OK counts as a refusal, and its text is what the login error shows.
    Logined = EqualsIgnoringCase(reply, "OK");
    if (Logined) {
        // Listeners run with Logined true but before Status turns Idle, so a status set by a
        // listener is overwritten just below.
        emit OnLogined(this);
        Status = Presence::Idle;
        if (User) User->Status = Status;
        SetTrayIcon(Status);
        // Asks for the friend list at once instead of waiting up to 15 seconds for the next tick.
        FriendListTimer();
        return;
    }
    // Set before closing, so that OnLogouted listeners already see the refusal and can hold back a
    // reconnect.
    LoginRefused = true;
    CloseConnection();
    // Shown only after the current run has unwound, so an error window that waits for the agent
    // does not hold up packet handling. The reply is captured by value because it must outlive
    // this call.
    Later([this, reply] {
        if (Windows.ShowLoginError) Windows.ShowLoginError(reply);
    });
}

// PeerId names the conversation: the target for the group addresses CO and ALL, otherwise the
// sender. A message from 1001 to CO is filed under CO, one from 1001 to 1002 under 1001. The
// target is tested first, so a SYSTEM message to ALL is filed under ALL.
void TChatClient::HandleMsg(const QByteArray& user, const QByteArray& target, const QByteArray& text,
                            int face) {
    TChatMessage message;
    if (EqualsIgnoringCase(target, "CO")) {
        message.PeerId = target;
        message.Caption = Utf8ToGbk("所有同事");
    } else if (EqualsIgnoringCase(target, "ALL")) {
        message.PeerId = target;
        message.Caption = Utf8ToGbk("所有在线");
    } else if (user == "SYSTEM") {
        message.PeerId = user;
        message.Caption = Utf8ToGbk("系统信息");
    } else {
        message.PeerId = user;
        message.Caption = user;
    }
    message.Header = "[" + user + FindFriendName(user) + "]" + Utf8ToGbk("说：");
    message.Text = text;
    message.FaceIndex = face;
    if (Windows.ShowMessage) Windows.ShowMessage(message);
    RingAndBalloon(user, text);
    emit OnMsged(this);
}

void TChatClient::LoadFriendList(const QByteArray& body) {
    QList<QByteArray> entries = body.split(';');
    // The stable sort keeps the server's order among entries that compare equal. An empty body
    // still gives one empty entry, since split never returns an empty list.
    std::stable_sort(entries.begin(), entries.end(), &TFriendTree::EntryLess);
    if (User) User->FriendEntries = entries;
    // Friends who came on line together share one balloon.
    QByteArray cameOnline;
    const TFriendTree::TLoadResult result = FriendTree.Load(entries, [&cameOnline](const QByteArray& id) {
        cameOnline += (cameOnline.isEmpty() ? "" : ",") + id;
    });
    if (result.Refused > 0)
        WriteLog("messaging: the friend list holds " + QByteArray::number(TFriendTree::kMaxFriends) +
                 " friends; " + QByteArray::number(result.Refused) + " more not taken");
    // Shown directly rather than through RingAndBalloon, so friends coming on line make no sound
    // and do not replace a message balloon due at the end of the run.
    if (!cameOnline.isEmpty() && Windows.ShowTrayBalloon)
        Windows.ShowTrayBalloon(Utf8ToGbk("系统提醒"), cameOnline + Utf8ToGbk("已经登录"));
    // The windows redraw the tree only when it changed; most lists repeat the last one.
    if (result.Changed && Windows.FriendTreeChanged) Windows.FriendTreeChanged();
}

void TChatClient::RingAndBalloon(const QByteArray& title, const QByteArray& text) {
    // A notice rings without a balloon; a message shows its balloon.
    const bool balloon = !title.isEmpty() || !text.isEmpty();
    // HandleMessage can also be called from outside a run, where nothing would act on the due
    // flags later.
    if (runDepth == 0) {
        if (Windows.PlaySound) Windows.PlaySound(kMessageSound);
        if (balloon && Windows.ShowTrayBalloon) Windows.ShowTrayBalloon(title, text);
        return;
    }
    // Inside a run the last message's balloon stands for the burst.
    ringDue = true;
    // Leaves an earlier balloon of the run in place: messages A and B followed by a notice give
    // one ring and B's balloon.
    if (!balloon) return;
    balloonDue = true;
    balloonTitle = title;
    balloonText = text;
}

void TChatClient::AddFriendRequest(const QByteArray& asker, const QByteArray& content) {
    const TFriendRequests::TAddResult result = friendRequests.Add(asker, content);
    if (result == TFriendRequests::Refused) {
        WriteLog("messaging: friend request of " + ShownText(asker, kBoxTextBytes) +
                 " refused: " + QByteArray::number(TFriendRequests::kMaxRequests) + " requests wait already");
        return;
    }
    // The list shows the asker's id in part when it is long; the log keeps it whole.
    if (result == TFriendRequests::Added) WriteLog("messaging: friend request of " + asker);
    if (Windows.FriendRequestsChanged) Windows.FriendRequestsChanged();
}

bool TChatClient::AnswerFriendRequest(const QByteArray& asker, bool accept) {
    TFriendRequest request;
    // Checked before Take, so that an acceptance that cannot be sent does not use up the request.
    if (accept && (!Logined || !User)) return false;
    // No such request means nothing is left to answer, which counts as done.
    if (!friendRequests.Take(asker, request)) return true;
    if (accept) Send(TImPacket::AddFriendOk(User->UserName, request.Asker, request.Content));
    if (Windows.FriendRequestsChanged) Windows.FriendRequestsChanged();
    return true;
}

// The zero timer fires from the event loop, and Qt drops the step if context, its receiver, is
// destroyed first.
void TChatClient::Later(std::function<void()> step) {
    QTimer::singleShot(0, context.get(), std::move(step));
}
