#pragma once

#include "console/ui/console/SingleWindow.h"

class ILoginDesk;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TClientServices;

// The login dialog: the agent picks or types the agency server, enters user and password and signs in. It
// is filled from the settings once, at program start, and keeps what was typed between showings.
class TfrmLogin : public TSingleWindow {
    Q_OBJECT
public:
    // services: where the session is made; desk: the window the signed-in session goes to.
    TfrmLogin(TClientServices& services, ILoginDesk& desk, QWidget* parent = nullptr);

    QLineEdit* User_ID = nullptr;
    QLineEdit* Passwd = nullptr;
    QComboBox* cmbServer = nullptr;
    QCheckBox* cbSave = nullptr;
    QPushButton* btLogin = nullptr;
    QPushButton* btExit = nullptr;

    void btLoginClick();
    void btExitClick();

    static constexpr int kFieldLength = 20;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void StartShowing();
    void cmbServerKeyDown();
    // Makes a new session with the owner and signs in; false (with the reason shown) when that fails.
    bool SignIn(const QByteArray& host, int port, const QByteArray& user, const QByteArray& password,
                QByteArray& reply);

    TClientServices& services;
    ILoginDesk& desk;
};

extern TfrmLogin* frmLogin;
