#include "AddFriend.h"

TfrmAddFriend* frmAddFriend = nullptr;

TfrmAddFriend::TfrmAddFriend(QWidget* parent) : TSingleWindow("frmAddFriend", "添加好友", parent) {}
