#pragma once

#include <QByteArray>
#include <QList>

// One field of a gateway request body. An entry without a name is the empty field that the pay request
// carries between PARTNERCODE and RSV1 ("&&").
struct TGatewayField {
    QByteArray Name;
    QByteArray Value;
    bool Checked = true;  // part of the check value
};

// A request to the payment gateway (type I, P, D or Q): its fields after VERSION and REQTYPE, without
// ChkValue. The body is not escaped, as the gateway expects, so values that would add a field or a line are
// refused; "=" inside a value is sent as it is (a field is named up to its first "=").
class TGatewayRequest {
public:
    static TGatewayRequest Policy(const QByteArray& pnr, const QByteArray& airline,
                                  const QByteArray& faceValue, const QByteArray& agentPct,
                                  const QByteArray& user, const QByteArray& b2bPassword);
    // passwordDigest: the upper-case MD5 of the payment password, never the password itself.
    static TGatewayRequest Pay(const QByteArray& pnr, const QByteArray& airline, const QByteArray& user,
                               const QByteArray& b2bPassword, const QByteArray& payType,
                               const QByteArray& account, const QByteArray& passwordDigest);
    static TGatewayRequest Draw(const QByteArray& pnr, const QByteArray& airline, const QByteArray& user,
                                const QByteArray& b2bPassword);
    static TGatewayRequest Query(const QByteArray& pnr, const QByteArray& guid, const QByteArray& airline,
                                 const QByteArray& faceValue, const QByteArray& agentPct,
                                 const QByteArray& user, const QByteArray& b2bPassword,
                                 const QByteArray& payType, const QByteArray& account,
                                 const QByteArray& passwordDigest, const QByteArray& returnUrl,
                                 const QByteArray& airlineInfo);

    char Type() const { return type; }
    const QList<TGatewayField>& Fields() const { return fields; }

    // The name of the first field whose value holds "&", CR, LF or NUL; empty when there is none.
    QByteArray RefusedField() const;
    // MD5HexUpper of key, "10", the type letter and the checked values in body order.
    QByteArray CheckValue(const QByteArray& checkKey) const;
    // "VERSION=10&REQTYPE=" type, the fields, "RSV1=&RSV2=&ChkValue=" check value.
    QByteArray Body(const QByteArray& checkKey) const;

    // "0", the body's length in decimal, the body.
    static QByteArray Frame(const QByteArray& body);

private:
    TGatewayRequest(char type, QList<TGatewayField> fields) : type(type), fields(std::move(fields)) {}

    char type;
    QList<TGatewayField> fields;
};
