/*
 * Builds the bodies of the four gateway requests from an ordered field list. Each factory fixes
 * the order of its fields, and both the body and the check value walk that one list, so moving an
 * entry changes both. The body is written without looking at the values, so a caller has to ask
 * for a refused field before building it. The finished body is then framed with its length.
 */
#include "console/payment/GatewayRequest.h"

#include "console/base/Cipher.h"

namespace {

// Goes into both the body and the check value, so the two cannot name different versions.
constexpr char kVersion[] = "10";
constexpr char kPartnerCode[] = "01";

}  // namespace

TGatewayRequest TGatewayRequest::Policy(const QByteArray& pnr, const QByteArray& airline,
                                        const QByteArray& faceValue, const QByteArray& agentPct,
                                        const QByteArray& user, const QByteArray& b2bPassword) {
    return TGatewayRequest('I', {{"PNRNO", pnr},
                                 {"AIRLINES", airline},
                                 {"FACEVALUE", faceValue},
                                 {"AGENTPCT", agentPct},
                                 {"USERNAME", user},
                                 {"B2BPSWD", b2bPassword}});
}

TGatewayRequest TGatewayRequest::Pay(const QByteArray& pnr, const QByteArray& airline, const QByteArray& user,
                                     const QByteArray& b2bPassword, const QByteArray& payType,
                                     const QByteArray& account, const QByteArray& passwordDigest) {
    // The last entry has neither name nor value and is left out of the check value; it exists only
    // for the extra "&" it puts into the body.
    return TGatewayRequest('P', {{"PNRNO", pnr},
                                 {"AIRLINES", airline},
                                 {"USERNAME", user},
                                 {"B2BPSWD", b2bPassword},
                                 {"PAYTYPE", payType},
                                 {"CPNROper", account},
                                 {"CPNRPSWD", passwordDigest},
                                 {"PARTNERCODE", kPartnerCode},
                                 {{}, {}, false}});
}

TGatewayRequest TGatewayRequest::Draw(const QByteArray& pnr, const QByteArray& airline,
                                      const QByteArray& user, const QByteArray& b2bPassword) {
    return TGatewayRequest(
        'D', {{"PNRNO", pnr}, {"AIRLINES", airline}, {"USERNAME", user}, {"B2BPSWD", b2bPassword}});
}

TGatewayRequest TGatewayRequest::Query(const QByteArray& pnr, const QByteArray& guid,
                                       const QByteArray& airline, const QByteArray& faceValue,
                                       const QByteArray& agentPct, const QByteArray& user,
                                       const QByteArray& b2bPassword, const QByteArray& payType,
                                       const QByteArray& account, const QByteArray& passwordDigest,
                                       const QByteArray& returnUrl, const QByteArray& airlineInfo) {
    return TGatewayRequest('Q', {{"PNRNO", pnr},
                                 {"GUID", guid},
                                 {"AIRLINES", airline},
                                 {"FACEVALUE", faceValue},
                                 {"AGENTPCT", agentPct},
                                 {"USERNAME", user},
                                 {"B2BPSWD", b2bPassword},
                                 {"PAYTYPE", payType},
                                 {"CPNROper", account},
                                 {"CPNRPSWD", passwordDigest},
                                 {"RETURL", returnUrl},
                                 {"PARTNERCODE", kPartnerCode},
                                 {"AIRLINEINFO", airlineInfo}});
}

QByteArray TGatewayRequest::RefusedField() const {
    // Only values are looked at, and the first hit ends the search in body order.
    for (const TGatewayField& field : fields)
        for (char c : field.Value)
            if (c == '&' || c == '\r' || c == '\n' || c == '\0') return field.Name;
    // An empty name can mean "none" because the one nameless field, in the pay request, has an
    // empty value and so is never the one refused.
    return {};
}

QByteArray TGatewayRequest::CheckValue(const QByteArray& checkKey) const {
    // No names or separators go in: key "K" and a draw request for "ABC123", "CA", "u", "p" give
    // "K10DABC123CAup". An empty value adds nothing here, though the body still carries its name.
    QByteArray text = checkKey + kVersion + type;
    for (const TGatewayField& field : fields)
        if (field.Checked) text += field.Value;
    return MD5HexUpper(text);
}

QByteArray TGatewayRequest::Body(const QByteArray& checkKey) const {
    QByteArray body = QByteArray("VERSION=") + kVersion + "&REQTYPE=" + type;
    for (const TGatewayField& field : fields) {
        body += '&';
        // A nameless field leaves just its "&", so a pay body ends its list with
        // "PARTNERCODE=01&&RSV1=".
        if (!field.Name.isEmpty()) body += field.Name + '=' + field.Value;
    }
    return body + "&RSV1=&RSV2=&ChkValue=" + CheckValue(checkKey);
}

QByteArray TGatewayRequest::Frame(const QByteArray& body) {
    // The "0" is a fixed prefix, not padding to a width: a body of 95 bytes starts with "095", one
    // of 120 with "0120". The length counts the body's bytes alone.
    return '0' + QByteArray::number(body.size()) + body;
}
