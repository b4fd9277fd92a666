#pragma once

#include "console/ui/console/SingleWindow.h"

#include <QByteArray>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TClientServices;
class TWebBridge;
struct TPaymentForm;
struct TPaymentOutcome;
struct TPaymentRequest;
struct TSignInCompanions;

// The payment window: the gateway's policy text for the order a page asked to pay, the payer account and
// password, how to pay, and the three buttons that pay and issue through the gateway client (the owner's
// PNRWinConn) and tell the agency server the outcome. The order itself lives in the gateway client.
class TfrmPNRWin : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmPNRWin(QWidget* parent = nullptr);
    ~TfrmPNRWin() override;

    QLabel* Label3 = nullptr;
    QPlainTextEdit* moPNRWinInfo = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edPNRAccount = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edPNRPassword = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* rbPNRPayTypeCredit = nullptr;
    QRadioButton* rbPNRPayTypeCash = nullptr;
    QPushButton* btnPNRWINAll = nullptr;
    QPushButton* btnPNRWINPay = nullptr;
    QPushButton* btnPNRWINOut = nullptr;

    // Gives the desk what it needs of the payment: the gateway client, made by the owner at sign-in (one of
    // the sign-in's companions), and the pages' payment requests through the web-page bridge.
    void BindToDesk(TClientServices& owner, TSignInCompanions& companions, TWebBridge& bridge);
    // A page asked for a payment: the policy request fixes the order, its text and the payer account fill
    // the window, which is then shown modally.
    void StartPayment(const TPaymentRequest& request);
    // Puts the policy text (GBK, CR LF lines) and the payer account into the window.
    void ShowOrder(const QByteArray& info, const QByteArray& account);

    void btnPNRWINAllClick();
    void btnPNRWINPayClick();
    void btnPNRWINOutClick();

private:
    // "1" for the credit account, "2" for the payment account.
    QByteArray PayType() const;
    TPaymentForm Form() const;
    // Runs a button's step with the gateway client and the session; shows its message and closes when asked.
    template <typename TStep>
    void RunStep(TStep step);
    void Show(const TPaymentOutcome& outcome);

    // The owner of the gateway client and the session; set when bound to the desk.
    TClientServices* services = nullptr;
};

extern TfrmPNRWin* frmPNRWin;
