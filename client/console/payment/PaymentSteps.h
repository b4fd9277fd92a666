#pragma once

#include <QByteArray>

class TChinaPNR;
class TClientSession;
struct TPaymentRequest;

// What the payment window shows once a page has asked for a payment: the gateway's policy text (or why
// there is none) and the payer account.
struct TPaymentStart {
    bool Ok = false;
    QByteArray Info;
    QByteArray Account;
};

// What the agent filled in the payment window.
struct TPaymentForm {
    QByteArray PayType;  // "1" credit account, "2" payment account
    QByteArray Account;
    QByteArray Password;
};

// What a button of the payment window ends with: a message box and whether the window closes.
struct TPaymentOutcome {
    QByteArray Caption;
    QByteArray Text;
    bool Close = false;
};

// The payment window's work without the window: the policy request for a page's order and the three
// buttons with their gateway requests and their notifications to the agency server. Texts are GBK. The
// session may be null; then nothing is reported to the agency server.
class TPaymentSteps {
public:
    TPaymentSteps(TChinaPNR& gateway, TClientSession* session) : gateway(gateway), session(session) {}

    // Request I for the page's order, with the account of the airline's web shop from the settings.
    TPaymentStart Start(const TPaymentRequest& request);
    // "入库+支付+出票": tells the agency server, then submits the whole job (request Q).
    TPaymentOutcome PayAll(const TPaymentForm& form, const QByteArray& returnUrl);
    // "支付": request P; on success for the order's PNR the agency server learns the PNR and the amount.
    TPaymentOutcome Pay(const TPaymentForm& form);
    // "单独出票": request D; on success for the order's PNR the agency server learns the tickets.
    TPaymentOutcome Draw();

private:
    // A success reply about another record than the order's: a failure, told with both records.
    TPaymentOutcome OtherRecord(const QByteArray& raw, const QByteArray& text) const;
    void Note(const QByteArray& text) const;

    TChinaPNR& gateway;
    TClientSession* session;
};
