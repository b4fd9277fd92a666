/*
 * Composes the gateway's answers as text from a parsed request, the wanted outcome and an optional
 * status code. A query gets one bare word; other requests get an XML document whose contents
 * depend on the type letter. Nothing is sent or converted here: the strings stay UTF-8 although
 * the XML header names GBK, so the caller must convert them before sending.
 */
#include "gateway/GatewayDocuments.h"

#include <cstdio>
#include <string>

namespace {

std::string Tag(const std::string& name, const std::string& value) {
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string Document(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<result>" + inner + "</result>";
}

// Used only when the caller passes no status code.
std::string DefaultStatus(char type) {
    switch (type) {
        case 'P':
            return "02";
        case 'D':
            return "03";
        default:
            return "01";
    }
}

// Two percent below the face value, as the gateway's agent commission.
std::string PaidAmount(const std::string& faceValue) {
    // stod throws on text that is not a number or is out of range; value then stays 0 and the
    // result is "0.00". A face value of "1200" gives "1176.00".
    double value = 0;
    try {
        value = std::stod(faceValue);
    } catch (...) {
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value * 0.98);
    return text;
}

}  // namespace

std::string TGatewayCall::Value(const std::string& name) const {
    // The first field of that name wins, and an absent field looks the same as an empty one.
    for (const auto& [key, value] : Fields)
        if (key == name) return value;
    return {};
}

std::string ReplyDocument(const TGatewayCall& call, const std::string& outcome, const std::string& status) {
    const std::string pnr = call.Value("PNRNO");
    // Queries are answered before any XML is built, so the status code has no effect on them.
    if (call.Type == 'Q') return outcome == "refusal" ? "QUERY_INVALID" : "QUERY_VALID";
    if (outcome == "refusal")
        return Document(Tag("respone", "000001") + Tag("message", "账户余额不足，交易被拒绝") +
                        Tag("pnrno", pnr));
    const std::string code = status.empty() ? DefaultStatus(call.Type) : status;
    std::string inner = Tag("respone", "000000") + Tag("status", code) + Tag("pnrno", pnr);
    switch (call.Type) {
        case 'I': {
            // The two policies differ in form on purpose of the reader's handling: in the first,
            // pay contains taxfee and amt, while in the second it is the bare amount.
            const std::string face = call.Value("FACEVALUE");
            inner += Tag("message", "查询成功") +
                     Tag("policies",
                         Tag("policy", Tag("facevalue", face) + Tag("agentpct", "2.0") +
                                           Tag("pay", Tag("taxfee", "50") + Tag("amt", PaidAmount(face)))) +
                             Tag("policy", Tag("facevalue", face) + Tag("agentpct", "1.5") +
                                               Tag("pay", PaidAmount(face))));
            break;
        }
        case 'P':
            inner += Tag("message", "支付成功") + Tag("ordid", "PAY" + pnr) + Tag("amt", "1176.00");
            break;
        case 'D':
            inner +=
                Tag("message", "出票成功") +
                Tag("draw", Tag("ticket", Tag("passenger", "张三") + Tag("ticketno", "781-2345678901")) +
                                Tag("ticket", Tag("passenger", "李四") + Tag("ticketno", "781-2345678902")));
            break;
        default:
            break;
    }
    return Document(inner);
}

std::string RejectDocument(const std::string& why) {
    return Document(Tag("respone", "900001") + Tag("message", why));
}
