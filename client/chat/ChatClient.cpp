#include "ChatClient.h"

#include "Cipher.h"
#include "Gbk.h"
#include "ImPacket.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

constexpr char kMessageSound[] = "msg.wav";

bool EqualsIgnoringCase(const QByteArray& text, const char* word) {
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

}  // namespace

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
    SetTrayIcon(Status);
    refreshTimer->setInterval(kFriendListIntervalMs);
    QObject::connect(refreshTimer, &QTimer::timeout, context.get(), [this] { FriendListTimer(); });
    refreshTimer->start();
    loginTimer->setSingleShot(true);
    QObject::connect(loginTimer, &QTimer::timeout, context.get(), [this] { LoginTimedOut(); });
}

TChatClient::~TChatClient() {
    // The windows may be going too: nothing is reported from here on.
    OnLogined = OnLogouted = OnMsged = OnMsgEntered = nullptr;
    Windows = {};
    Logout();
    CloseConnection();
}

void TChatClient::Connect(const QByteArray& userName, const QByteArray& password, bool acceptNotice) {
    // A connection that is open or still being opened is given up for the new one.
    if (socket->state() != QAbstractSocket::UnconnectedState) CloseConnection();
    User = std::make_unique<TChatUser>(userName, password, acceptNotice);
    LoginRefused = false;
    reader.Clear();
    loginTimer->start(LoginTimeoutMs);
    socket->connectToHost(QString::fromLatin1(host), quint16(port));
    if (Windows.EnableChatSheets) Windows.EnableChatSheets(true);
}

bool TChatClient::IsConnecting() const {
    return socket->state() != QAbstractSocket::UnconnectedState;
}

void TChatClient::Logout() {
    const bool active = Logined || socket->state() != QAbstractSocket::UnconnectedState;
    if (Logined && User) Send(TImPacket::Logout(User->UserName));
    if (active) ResetOffline();
}

void TChatClient::ResetOffline() {
    CloseConnection();
}

// Every end of the connection passes here: the state goes back to offline, and OnLogouted follows when a
// connection had been open.
void TChatClient::CloseConnection() {
    const bool wasOpen = connectionOpen;
    connectionOpen = false;
    loginTimer->stop();
    reader.Clear();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        // What was handed to the socket goes out before it closes; unread input is dropped first, since
        // closing with unread input would reset the connection and could lose it.
        socket->flush();
        socket->readAll();
        const QSignalBlocker quiet(socket);
        socket->abort();
    }
    ShowOffline();
    if (wasOpen && OnLogouted) OnLogouted(this);
}

void TChatClient::ShowOffline() {
    FriendTree.Clear();
    if (Windows.FriendTreeChanged) Windows.FriendTreeChanged();
    if (Windows.EnableChatSheets) Windows.EnableChatSheets(false);
    Logined = false;
    Status = TFriendTree::kOffline;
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
    if (OnMsgEntered) OnMsgEntered(this);
}

void TChatClient::SocketConnect() {
    connectionOpen = true;
    if (User) Send(TImPacket::Login(User->UserName, MD5HexUpper(User->Password), User->AcceptNotice));
}

void TChatClient::SocketRead() {
    ReadPackets(socket->readAll());
}

void TChatClient::ReadPackets(const QByteArray& bytes) {
    const qsizetype droppedBefore = reader.DroppedBytes();
    const QList<QByteArray> packets = reader.Feed(bytes);
    if (reader.DroppedBytes() != droppedBefore)
        WriteLog("messaging: an element longer than " +
                 QByteArray::number(TImStreamReader::kMaxElementBytes) + " bytes dropped with its packet");
    for (const QByteArray& packet : packets) {
        // A packet may end the connection (a refused sign-in); what came behind it belongs to that one.
        if (!connectionOpen) return;
        HandleMessage(packet);
    }
}

void TChatClient::SocketDisconnect() {
    if (!connectionOpen) return;
    // The server may have written a last packet just before closing.
    if (socket->bytesAvailable() > 0) ReadPackets(socket->readAll());
    if (!connectionOpen) return;
    // A packet is handled only whole: one the end cut off is dropped.
    const qsizetype droppedBefore = reader.DroppedBytes();
    const QByteArray last = reader.Finish();
    if (reader.DroppedBytes() != droppedBefore)
        WriteLog("messaging: the connection ended inside a packet; " +
                 QByteArray::number(reader.DroppedBytes() - droppedBefore) + " bytes dropped");
    if (!last.isEmpty()) HandleMessage(last);
    if (connectionOpen) CloseConnection();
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

void TChatClient::HandleMessage(const QByteArray& text) {
    const TImPacket packet = TImPacket::Read(text);
    const QByteArray& op = packet.Operation;
    if (packet.IsTruncated()) {
        WriteLog("messaging: an incomplete " + op + " packet dropped: " + text);
        return;
    }
    if (EqualsIgnoringCase(op, "LOGIN")) {
        HandleLoginReply(packet.Content);
    } else if (EqualsIgnoringCase(op, "NOTICE")) {
        if (Windows.PlaySound) Windows.PlaySound(kMessageSound);
        if (Windows.ShowNotice) Windows.ShowNotice(packet.Content);
    } else if (EqualsIgnoringCase(op, "MSG")) {
        HandleMsg(packet.User, packet.Target, packet.Content, packet.FaceIndex);
    } else if (EqualsIgnoringCase(op, "FRIENDLIST")) {
        LoadFriendList(packet.Content);
    } else if (EqualsIgnoringCase(op, "ADDFRIEND")) {
        AskFriendRequest(packet.User, packet.Content);
    }
}

void TChatClient::LoginTimedOut() {
    WriteLog("messaging: no answer to the sign-in from " + host + ":" + QByteArray::number(port) +
             " within " + QByteArray::number(LoginTimeoutMs / 1000.0) + " s");
    CloseConnection();
}

void TChatClient::HandleLoginReply(const QByteArray& reply) {
    loginTimer->stop();
    Logined = EqualsIgnoringCase(reply, "OK");
    if (Logined) {
        if (OnLogined) OnLogined(this);
        Status = 1;
        if (User) User->Status = Status;
        SetTrayIcon(Status);
        FriendListTimer();
        return;
    }
    LoginRefused = true;
    CloseConnection();
    Later([this, reply] {
        if (Windows.ShowLoginError) Windows.ShowLoginError(reply);
    });
}

void TChatClient::HandleMsg(const QByteArray& user, const QByteArray& target, const QByteArray& text,
                            int face) {
    if (Windows.PlaySound) Windows.PlaySound(kMessageSound);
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
    if (Windows.ShowTrayBalloon) Windows.ShowTrayBalloon(user, text);
    if (OnMsged) OnMsged(this);
}

void TChatClient::LoadFriendList(const QByteArray& body) {
    QList<QByteArray> entries = body.split(';');
    std::stable_sort(entries.begin(), entries.end(), &TFriendTree::EntryLess);
    if (User) User->FriendEntries = entries;
    FriendTree.Load(entries, [this](const QByteArray& id) {
        if (Windows.ShowTrayBalloon)
            Windows.ShowTrayBalloon(Utf8ToGbk("系统提醒"), id + Utf8ToGbk("已经登录"));
    });
    if (Windows.FriendTreeChanged) Windows.FriendTreeChanged();
}

void TChatClient::AskFriendRequest(const QByteArray& asker, const QByteArray& content) {
    Later([this, asker, content] {
        const QByteArray question = asker + Utf8ToGbk("要添加您为好友，确认吗？");
        const QPointer<QObject> alive = context.get();
        const bool yes = Windows.Confirm && Windows.Confirm(question);
        // The box waited for the agent; the client may have gone meanwhile.
        if (!alive || !yes || !User) return;
        Send(TImPacket::AddFriendOk(User->UserName, asker, content));
    });
}

void TChatClient::Later(std::function<void()> step) {
    QTimer::singleShot(0, context.get(), std::move(step));
}
