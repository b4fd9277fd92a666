#pragma once

#include "SingleWindow.h"

class TfrmAddFriend : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmAddFriend(QWidget* parent = nullptr);
};

extern TfrmAddFriend* frmAddFriend;
