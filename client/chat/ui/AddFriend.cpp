/*
 * Builds a small fixed window with two edits and turns its OK button into a friend request. The
 * click handler reads both edits as GBK, passes them to the messaging client if it is signed in,
 * tells the agent how that went and closes the window. The client is looked up at the click, not
 * when the window is built.
 */
#include "chat/ui/AddFriend.h"

#include "chat/ChatClient.h"
#include "console/base/Gbk.h"
#include "console/ui/console/MessageBoxes.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmAddFriend* frmAddFriend = nullptr;

namespace {

// Counts characters of the edit, not GBK bytes: 12 Chinese characters go out as 24 bytes.
constexpr int kMaxIdLength = 12;

}  // namespace

// chatConn refers to the owner's pointer rather than to a client, so a client put there later is
// the one used. That pointer must outlive the window.
TfrmAddFriend::TfrmAddFriend(const std::unique_ptr<TChatClient>& chatConn, QWidget* parent)
    : TSingleWindow("frmAddFriend", "添加好友", parent), chatConn(chatConn) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    QFont font(QString::fromUtf8("宋体"));
    // The size is in pixels to match the fixed pixel geometry below.
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(249, 133);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(0, 0, 249, 81);
    Label1 = new QLabel(QString::fromUtf8("组"), GroupBox1);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 20, 56, 16);
    Label2 = new QLabel(QString::fromUtf8("对方帐号"), GroupBox1);
    Label2->setObjectName("Label2");
    Label2->setGeometry(16, 50, 56, 16);
    edGroup = new QLineEdit(GroupBox1);
    edGroup->setObjectName("edGroup");
    edGroup->setMaxLength(kMaxIdLength);
    edGroup->setGeometry(80, 16, 150, 21);
    edUserID = new QLineEdit(GroupBox1);
    edUserID->setObjectName("edUserID");
    edUserID->setMaxLength(kMaxIdLength);
    edUserID->setGeometry(80, 46, 150, 21);
    btnAddFriend = new QPushButton(QString::fromUtf8("确定"), this);
    btnAddFriend->setObjectName("btnAddFriend");
    btnAddFriend->setGeometry(48, 96, 75, 25);
    btnClose = new QPushButton(QString::fromUtf8("取消"), this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(136, 96, 75, 25);
    connect(btnAddFriend, &QPushButton::clicked, this, &TfrmAddFriend::btnAddFriendClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmAddFriend::btnCloseClick);
}

// With either edit empty nothing is sent and no message appears; the window just closes. The
// pointer is tested before Logined because it may hold no client.
void TfrmAddFriend::btnAddFriendClick() {
    const QByteArray group = QStringToGbk(edGroup->text());
    const QByteArray userId = QStringToGbk(edUserID->text());
    if (!group.isEmpty() && !userId.isEmpty()) {
        if (chatConn && chatConn->Logined) {
            chatConn->AddFriend(group, userId);
            ShowMessageBox(this, QMessageBox::Information, QString::fromUtf8("注意"),
                           QString::fromUtf8("您的请求已经提交，请等待对方确认"), QMessageBox::Ok);
        } else {
            // Nothing can go out without a connection: say so rather than claim the request was sent.
            ShowMessageBox(this, QMessageBox::Warning, QString::fromUtf8("注意"),
                           QString::fromUtf8("消息服务未连接，请求没有发出"), QMessageBox::Ok);
        }
    }
    close();
}

void TfrmAddFriend::btnCloseClick() {
    close();
}
