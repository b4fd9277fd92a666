/*
 * Turns everything a messaging client reports into lists and counters that a test can read later.
 * The constructor fills in every window callback before creating the client, and connects the
 * events before anything can dial out.
 */
#include "chat/integration/ChatRecorder.h"

#include "support/Chatbed.h"

// The callbacks capture this, so the object must stay where it was built; moving it would leave
// them writing to the old place.
TRecordedClient::TRecordedClient(int port) {
    TChatWindows w;
    w.ShowMessage = [this](const TChatMessage& m) { Messages << m; };
    w.EnableChatSheets = [this](bool on) { SheetsEnabled << on; };
    w.FriendTreeChanged = [this] { ++TreeChanges; };
    w.ShowNotice = [this](const QByteArray& text) { Notices << text; };
    w.PlaySound = [this](const QByteArray& file) { Sounds << file; };
    w.SetTrayIconIndex = [this](int i) { TrayIndexes << i; };
    w.ShowTrayBalloon = [this](const QByteArray& title, const QByteArray& text) {
        Balloons << qMakePair(title, text);
    };
    w.ShowLoginError = [this](const QByteArray& reason) { LoginErrors << reason; };
    w.WriteLog = [this](const QByteArray& line) { Logs << line; };
    w.FriendRequestsChanged = [this] { ++RequestChanges; };
    Client = std::make_unique<TChatClient>("127.0.0.1", port, w);
    QObject::connect(Client.get(), &TChatClient::OnLogined, [this](TChatClient*) { ++Logined; });
    QObject::connect(Client.get(), &TChatClient::OnLogouted, [this](TChatClient*) { ++Logouted; });
    QObject::connect(Client.get(), &TChatClient::OnMsged, [this](TChatClient*) { ++Msged; });
}

bool TRecordedClient::SignIn(const QByteArray& user, const QByteArray& password, bool acceptNotice) {
    Client->Connect(user, password, acceptNotice);
    // The friend list arrives after the sign-in reply, so both are awaited. An agent whose tree
    // stays empty gets false even though signing in worked.
    return WaitUntil([&] { return Client->Logined && !Client->FriendTree.IsEmpty(); });
}

int TRecordedClient::FriendState(const QByteArray& group, const QByteArray& id) const {
    const TFriendNode* node = Client->FriendTree.FindFriendNode(group, id);
    return node ? node->StateIndex : -1;
}
