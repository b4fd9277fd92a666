#pragma once

#include "console/ui/console/SingleWindow.h"

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TChatClient;

// Asks for a group and a user name and sends a friend request through the messaging client of the
// current sign-in. The edits keep their texts between uses.
class TfrmAddFriend : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmAddFriend(const std::unique_ptr<TChatClient>& chatConn, QWidget* parent = nullptr);

    void btnAddFriendClick();
    void btnCloseClick();

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edGroup = nullptr;
    QLineEdit* edUserID = nullptr;
    QPushButton* btnAddFriend = nullptr;
    QPushButton* btnClose = nullptr;

private:
    const std::unique_ptr<TChatClient>& chatConn;
};

extern TfrmAddFriend* frmAddFriend;
