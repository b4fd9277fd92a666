/*
 * Carries out the payment window's actions through one shared gateway object, which keeps the
 * order's Guid and PNR between calls, so the policy request for an order comes before the buttons.
 * Paying and drawing pass the reply through the same gates: parsed, success code, right record;
 * only then is the agency server told. Submitting the whole job works the other way round and
 * tells the server first. Each action ends in a caption, a text and whether to close.
 */
#include "console/payment/PaymentSteps.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/bridge/WebBridge.h"
#include "console/payment/ChinaPNR.h"
#include "console/session/ClientSession.h"
#include "console/settings/GlobalSetting.h"

namespace {

constexpr char kSuccessCode[] = "000000";

// Only the caption is converted here; the text must already be GBK.
TPaymentOutcome Message(const char* utf8Caption, const QByteArray& text, bool close = false) {
    return {Utf8ToGbk(utf8Caption), text, close};
}

bool Succeeded(const QByteArray& raw) {
    return GetTagValue("respone", raw).compare(kSuccessCode, Qt::CaseInsensitive) == 0;
}

// A reply names the record it is about; one about another record (or about none) is no outcome of this
// order, whatever its result code says.
bool IsAboutRecord(const QByteArray& replyPnr, const QByteArray& orderPnr) {
    // Blanks and case do not count, so " abc123 " matches "ABC123". The empty test keeps a reply
    // without a PNR from matching an order that has none either.
    const QByteArray pnr = replyPnr.trimmed();
    return !pnr.isEmpty() && pnr.compare(orderPnr.trimmed(), Qt::CaseInsensitive) == 0;
}

}  // namespace

TPaymentStart TPaymentSteps::Start(const TPaymentRequest& request) {
    QByteArray loginId, password, pnrWinId;
    // There is no early exit, so the last of several sections with the same name wins. Without a
    // match the login stays empty and the policy request is still made.
    for (const TAirlineWebSettings& airline : Setting.Airlines)
        if (!request.AirlineSection.isEmpty() && airline.Section == request.AirlineSection) {
            loginId = airline.AIRLINE_LOGIN_ID;
            password = airline.AIRLINE_LOGIN_PASSWD.Value;
            pnrWinId = airline.PNRWIN_ID;
        }
    TPaymentStart start;
    start.Ok = gateway.RequestPolicy(request.OrderId, request.AirlineCode, request.Pnr, request.FaceValue, {},
                                     loginId, password, start.Info);
    if (!start.Ok) start.Info = gateway.Error();
    // The account from the general settings goes before the airline's own. Trimming serves only
    // the blank test; the account is passed on as entered. It is filled in even when the policy
    // request failed.
    start.Account = Setting.CHINAPAYACCOUNT.trimmed().isEmpty() ? pnrWinId : Setting.CHINAPAYACCOUNT;
    return start;
}

TPaymentOutcome TPaymentSteps::PayAll(const TPaymentForm& form, const QByteArray& returnUrl) {
    // Comes before the notification, so an order that is not ready is never reported.
    if (!gateway.Ready()) return Message("提示", gateway.Error(), true);
    // The server's answer does not affect the payment. The notification has already gone out if
    // the request below then fails.
    QByteArray ignored;
    if (session)
        session->PnrWinOperate(gateway.Guid, ignored);
    else
        Note("payment window: no session to report the order " + gateway.Guid + " to");
    QByteArray reply;
    if (!gateway.RequestQuery({}, form.PayType, form.Account, form.Password, returnUrl, {}, reply))
        return Message("提示", gateway.Error(), true);
    // Any other reply is shown as it came. Whatever the result, this action closes the window.
    if (reply.compare("QUERY_VALID", Qt::CaseInsensitive) == 0)
        return Message("提示", Utf8ToGbk("网电出票请求已经提交，请稍后查询"), true);
    return Message("提示", reply, true);
}

TPaymentOutcome TPaymentSteps::Pay(const TPaymentForm& form) {
    QByteArray raw, text, error;
    if (!gateway.RequestPay(form.PayType, form.Account, form.Password, raw))
        return Message("提示", gateway.Error());
    if (!TChinaPNR::ParseReply(raw, text, error)) return Message("提示", error);
    // A refusal is shown with the gateway's own text, before the record is compared.
    if (!Succeeded(raw)) return Message("提示", text);
    if (!IsAboutRecord(GetTagValue("pnrno", raw), gateway.PnrNo)) return OtherRecord(raw, text);
    QByteArray ignored;
    if (session)
        session->PnrWinSetAmount(gateway.Guid, GetTagValue("pnrno", raw), GetTagValue("amt", raw), ignored);
    else
        Note("payment window: no session to report the payment of order " + gateway.Guid + " to");
    // The window stays open after a payment, unlike after a successful draw.
    return Message("提示--支付成功", text);
}

TPaymentOutcome TPaymentSteps::Draw() {
    QByteArray raw, text, tickets, error;
    if (!gateway.RequestDraw(raw)) return Message("提示", gateway.Error());
    if (!TChinaPNR::ParseReply(raw, text, error)) return Message("提示", error);
    if (!Succeeded(raw)) return Message("提示", text);
    if (!IsAboutRecord(GetTagValue("pnrno", raw), gateway.PnrNo)) return OtherRecord(raw, text);
    // An unreadable ticket list ends here, so the server is not sent a success without its
    // tickets.
    if (!TChinaPNR::ParseDrawReply(raw, tickets, error)) return Message("提示", error);
    QByteArray ignored;
    if (session)
        session->PnrWinSetRemit(gateway.Guid, GetTagValue("pnrno", raw), kSuccessCode, tickets, ignored);
    else
        Note("payment window: no session to report the tickets of order " + gateway.Guid + " to");
    return Message("提示--出票成功", text, true);
}

TPaymentOutcome TPaymentSteps::OtherRecord(const QByteArray& raw, const QByteArray& text) const {
    const QByteArray replyPnr = GetTagValue("pnrno", raw);
    Note("payment window: the gateway's reply is about PNR '" + replyPnr + "', not PNR '" + gateway.PnrNo +
         "' of order " + gateway.Guid + "; nothing reported");
    // The gateway's text follows both PNRs, so the agent still sees what the reply said. The
    // window stays open.
    return Message("提示", Utf8ToGbk("支付网关的应答不属于本订单，没有向服务器报告。\r\n应答的PNR：") +
                               replyPnr + Utf8ToGbk("\r\n本订单 ") + gateway.Guid + Utf8ToGbk(" 的PNR：") +
                               gateway.PnrNo + "\r\n\r\n" + text);
}

void TPaymentSteps::Note(const QByteArray& text) const {
    // Without a log the note is dropped.
    if (gateway.Log) gateway.Log->WriteLine(text);
}
