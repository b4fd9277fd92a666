#include "Relay.h"

#include "CheckCodeExchange.h"
#include "ClientSession.h"
#include "Gbk.h"
#include "GlobalSetting.h"
#include "HttpClient.h"
#include "Log.h"
#include "Regex.h"
#include "SDList.h"
#include "TextUtil.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

using G = TGlobalSetting;

constexpr char kUtf8Pattern[] = "(?i)UTF-?8";
constexpr char kCrLf[] = "\r\n";
constexpr char kLocalRelayPath[] = "/pidshare/etermcmd";
constexpr char kCommandHeadPattern[] = R"re((?i)^(\w+):?\s*(.*))re";
constexpr char kCommandHeadPlaceholder[] = "[cmdhead]";
constexpr char kNoPnrPattern[] = R"re((?i)NO\s*PNR)re";
// Segment lines followed by the new record locator, or the record locator followed by a segment line: the
// server has stored the booking.
constexpr char kBookedPattern1[] =
    R"re((?i)^(\s*(\w{2})\s*(\w{2,5})\s*(\w{1})\s*(\w{2})?(\d{2})(\w{3})(\d{2,4})?\s*(\w{3})(\w{3})\s*(\w{2})(\d+)\s*(\d{4})([+-]\d)?\s*(\d{4})([+-]\d)?\s*)+(\w{5,6}))re";
constexpr char kBookedPattern2[] =
    R"re((?i)^\s*(\w{5,6})\s*(.*)\s*(\w{2})\s*(\w{2,5})\s*(\w{1})\s*(\w{2})?(\d{2})(\w{3})(\d{2,4})?\s*(\w{3})(\w{3})\s*(\w{2})(\d+)\s*(\d{4})([+-]\d)?\s*(\d{4})([+-]\d)?)re";

enum TFields { kPg = 1, kEncode = 2, kTs = 4 };

struct TKind {
    uint16_t Kind;
    QByteArray G::*Path;
    int Fields;
    bool LocalRelay;  // goes to the local command-sharing service when IS_LOCAL is set
};

// The complete set of relay kinds; any other number sends nothing.
const TKind kKinds[] = {
    {1, &G::URL_CMD_OTHER, kPg, false},
    {2, &G::URL_CMD_AVH, kPg | kEncode, true},
    {3, &G::URL_CMD_AV2, kPg | kEncode, true},
    {4, &G::URL_CMD_SS, 0, false},
    {5, &G::URL_CMD_ETDZ, 0, false},
    {6, &G::URL_CMD_MEMBERINFO, 0, false},
    {7, &G::URL_CMD_RT, kPg, true},
    {8, &G::URL_CMD_XEPNR, 0, false},
    {9, &G::URL_CMD_PAT, kTs, false},
    {10, &G::URL_CMD_QTE, kTs, false},
    {11, &G::URL_CMD_SFC, 0, false},
    {12, &G::URL_CMD_ADD, 0, false},
    {14, &G::URL_CMD_RRT, kPg, false},
    {15, &G::URL_CMD_RRTOK, 0, false},
    {16, &G::URL_CMD_NFD, kPg, false},
    {17, &G::URL_CMD_NFNNFR, kPg, false},
    {18, &G::URL_CMD_TPRTSL, kPg, false},
    {19, &G::URL_CMD_OTHER, 0, false},
    {21, &G::URL_CMD_RTR, kPg, false},
    {22, &G::URL_CMD_SSGROUP, 0, false},
    {23, &G::URL_CMD_OTHER, kPg, false},
    {24, &G::URL_CMD_OTHER, kTs, false},
    {25, &G::URL_CMD_OTHER, kTs, false},
    {26, &G::URL_CMD_TRF, kPg, false},
    {100, &G::URL_CMD_HELP, kPg, false},
    {101, &G::URL_CMD_UPDATEPNR, 0, false},
    {102, &G::URL_CMD_UPDATEPNR_RR, 0, false},
    {103, &G::URL_CMD_UPDATEPNR_TKT, 0, false},
    {104, &G::URL_CMD_UPDATEPNR_SSRFOID, 0, false},
    {201, &G::URL_CMD_VOUCHERCOMPANY, 0, false},
    {202, &G::URL_CMD_VOUCHERINFO, 0, false},
    {203, &G::URL_CMD_VOUCHERPRINTED, 0, false},
    {204, &G::URL_CMD_VOUCHERCREATE, 0, false},
    {205, &G::URL_CMD_VOUCHERDELETE, 0, false},
    {301, &G::URL_CMD_DELIVERYCOMPANY, 0, false},
    {302, &G::URL_CMD_DELIVERYINFO, 0, false},
    {303, &G::URL_CMD_DELIVERYPRINTED, 0, false},
    {312, &G::URL_CMD_CARDELIVERYINFO, 0, false},
    {313, &G::URL_CMD_CARDELIVERYPRINTED, 0, false},
    {401, &G::URL_CMD_USE, kPg, false},
    {501, &G::URL_CMD_SMS, 0, false},
    {502, &G::URL_CMD_SMSETERM, 0, false},
    {503, &G::URL_CMD_LOCK, 0, false},
};

const TKind* FindKind(uint16_t kind) {
    for (const TKind& entry : kKinds)
        if (entry.Kind == kind) return &entry;
    return nullptr;
}

// Every occurrence of placeholder (ASCII, any case) replaced by value.
QByteArray ReplaceIgnoringCase(const QByteArray& text, const QByteArray& placeholder,
                               const QByteArray& value) {
    const QByteArray lower = text.toLower();
    const QByteArray key = placeholder.toLower();
    QByteArray result;
    qsizetype from = 0;
    for (qsizetype at = lower.indexOf(key); at >= 0; at = lower.indexOf(key, from)) {
        result += text.mid(from, at - from) + value;
        from = at + key.size();
    }
    return result + text.mid(from);
}

void WriteLog(TLog* log, const QByteArray& text) {
    if (log) log->WriteLine(text);
}

}  // namespace

QByteArray TRelay::EncodeCommand(const QByteArray& text) {
    return URLEncode(RegexTest(kUtf8Pattern, Setting.ETERM_CODE_OUT) ? GbkToUtf8(text) : text);
}

bool TRelay::PostForm(const QByteArray& address, const QList<QByteArray>& fields, QByteArray& reply) {
    session.Http->Disconnect();
    const THttpCredentials credentials{Setting.LOCAL_USER, Setting.LOCAL_PASSWORD.Value};
    try {
        const QByteArray body =
            session.Http->PostForm(address, fields, &credentials, THttpConnection::CloseWhenDone).Body;
        reply = RegexTest(kUtf8Pattern, Setting.ETERM_CODE_IN) ? Utf8ToGbk(body) : body;
        return true;
    } catch (const std::exception& failure) {
        const QByteArray text = Utf8ToGbk("数据读取时间过长，错误信息:") + failure.what() + ")";
        session.ShowSystemMessage(text);
        WriteLog(session.Log, text);
        session.Http->Disconnect();
        return false;
    }
}

void TRelay::RunWhenIdle(std::function<void()> action) {
    if (busy)
        whenIdle.push_back(std::move(action));
    else
        action();
}

void TRelay::LeaveBusy() {
    busy = false;
    std::vector<std::function<void()>> actions;
    actions.swap(whenIdle);
    for (auto& action : actions)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
}

void TRelay::RelayCommand(const QByteArray& command, uint16_t kind, int32_t page, QByteArray& reply) {
    if (busy) return;
    busy = true;
    // However the relay ends, no idle connection stays at the server: its requests close their connections
    // when their replies are complete, and one that a failure left is closed here.
    struct TLeave {
        TRelay* relay;
        ~TLeave() {
            if (relay->session.Http) relay->session.Http->Disconnect();
            relay->LeaveBusy();
        }
    } leave{this};

    WriteLog(session.Log, Utf8ToGbk("执行命令:") + command);
    TRequest request;
    QByteArray answer;
    switch (BuildRequest(command, kind, page, request)) {
        case TBuild::Abort:
            return;
        case TBuild::Send:
            PostForm(request.Address, request.Fields, answer);
            break;
        case TBuild::SendNothing:
            break;
    }
    // A retrieval forgets the customer's details before anything else can end the relay, so a later
    // booking never carries the previous customer's ID and note.
    if (kind == 7) ClearCustomer();
    if (!TCheckCodeExchange(session).Answer(answer)) return;
    // The kind's steps follow the answer the command ends with: after a check code that is the answer to
    // the code, which tells whether the server stored the booking.
    AfterReply(kind, answer);
    reply = answer;
}

TRelay::TBuild TRelay::BuildRequest(const QByteArray& command, uint16_t kind, int32_t page,
                                    TRequest& request) {
    const TKind* entry = FindKind(kind);
    if (!entry) return TBuild::SendNothing;

    QByteArray path = Setting.*entry->Path;
    if (kind == 1) {
        QByteArray head;
        if (!RegexGroup(kCommandHeadPattern, command, 1, head)) return TBuild::SendNothing;
        path = ReplaceIgnoringCase(path, kCommandHeadPlaceholder, head);
    }
    request.Address = entry->LocalRelay && Setting.IS_LOCAL
                          ? session.Scheme + Setting.LOCAL_HOST + ":" +
                                QByteArray::number(Setting.LOCAL_PORT) + kLocalRelayPath
                          : session.BaseUrl() + path;

    QByteArray text;
    if (!FrameCommand(command, kind, text)) return TBuild::Abort;
    // The TRF text goes out without the character-set conversion of the other kinds.
    request.Fields.append("cmd=" + (kind == 26 ? URLEncode(text) : EncodeCommand(text)));
    if (entry->Fields & kPg) request.Fields.append("pg=" + QByteArray::number(kind == 26 ? 0 : page));
    if (entry->Fields & kEncode) request.Fields.append("encode=" + QByteArray::number(session.AvMode));
    if (entry->Fields & kTs) request.Fields.append("ts=" + session.TimeStamp);

    if (kind == 8) {
        session.PnrCode.clear();
        session.WorkingPnr->Clear();
    }
    return TBuild::Send;
}

bool TRelay::WorkingPnrText(bool detailed, QByteArray& text) {
    QByteArray error;
    if (session.WorkingPnr->BuildRelayText("\r", detailed, text, error)) return true;
    session.ShowSystemMessage(error);
    WriteLog(session.Log, error);
    return false;
}

bool TRelay::FrameCommand(const QByteArray& command, uint16_t kind, QByteArray& text) {
    const QByteArray retrieve = "RT:" + session.PnrCode + kCrLf;
    const QByteArray& paging = session.LastPagingCommand;
    QByteArray pnr;
    switch (kind) {
        case 4:
            if (!WorkingPnrText(true, pnr)) return false;
            text = pnr + command;
            return true;
        case 22:
            if (!WorkingPnrText(false, pnr)) return false;
            text = pnr + command;
            return true;
        case 5:
            if (!WorkingPnrText(false, pnr)) return false;
            text = retrieve + pnr + command;
            return true;
        case 19:
        case 101:
        case 102:
        case 103:
        case 104:
            if (!WorkingPnrText(false, pnr)) return false;
            text = retrieve + pnr + kCrLf + command;
            return true;
        case 8:
            text = retrieve + command;
            return true;
        case 11:
            text = session.LastPagingKind == 9 ? paging + kCrLf + command + kCrLf + "@I"
                                               : retrieve + "PAT:A" + kCrLf + command + kCrLf + "@I";
            return true;
        case 12:
            text = session.LastPagingKind == 14 ? paging + kCrLf + command : retrieve + command;
            if (!session.MemberId.isEmpty()) text += kCrLf + QByteArray("ID:") + session.MemberId;
            if (!session.CompanyId.isEmpty()) text += kCrLf + QByteArray("CID:") + session.CompanyId;
            if (!session.DeliveryAddress.isEmpty())
                text += kCrLf + QByteArray("ADDR:") + session.DeliveryAddress;
            if (!session.BzNote.isEmpty()) text += kCrLf + QByteArray("BZ:") + session.BzNote;
            return true;
        case 14:
        case 16:
        case 17:
        case 18:
            // The working PNR must still fit a request, though it is not sent.
            if (!WorkingPnrText(false, pnr)) return false;
            text = command;
            return true;
        case 15:
            if (!WorkingPnrText(false, pnr)) return false;
            text = paging + kCrLf + command;
            return true;
        default:
            text = command;
            return true;
    }
}

void TRelay::ClearWorkingPnr() {
    session.WorkingPnr->Clear();
    session.PnrCode.clear();
}

void TRelay::ClearCustomer() {
    session.MemberId.clear();
    session.CompanyId.clear();
    session.DeliveryAddress.clear();
    session.BzNote.clear();
}

void TRelay::AfterReply(uint16_t kind, const QByteArray& reply) {
    switch (kind) {
        case 4:
        case 22:
            if (RegexTest(kBookedPattern1, reply) || RegexTest(kBookedPattern2, reply)) ClearWorkingPnr();
            break;
        case 7:
            if (RegexTest(kNoPnrPattern, reply)) session.PnrCode.clear();
            break;
        case 101:
            if (!session.PnrCode.isEmpty() && reply.contains(session.PnrCode)) ClearWorkingPnr();
            break;
        case 102:
        case 103:
        case 104:
            if (reply.contains(Utf8ToGbk("航空公司使用自动出票时限, 请检查PNR"))) ClearWorkingPnr();
            break;
        default:
            break;
    }
}
