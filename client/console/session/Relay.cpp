#include "console/session/Relay.h"

#include "console/session/RelayKind.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/pnr/SDList.h"
#include "console/session/CheckCodeExchange.h"
#include "console/session/HttpClient.h"
#include "console/session/RelayPost.h"
#include "console/session/SessionState.h"
#include "console/settings/GlobalSetting.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

using G = TGlobalSetting;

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

using K = RelayKind::TRelayKind;

// The form fields sent after "cmd".
enum TFields { kPg = 1, kEncode = 2, kTs = 4, kPgZero = 8 /* "pg" always 0 */ };

// Where the command goes.
enum class TPath {
    Setting,       // the kind's path setting
    CommandHead,   // the path setting with "[cmdhead]" replaced by the command's first word
    LocalWhenSet,  // the local command-sharing service when IS_LOCAL is set, else the path setting
};

// How the command text is framed. C = the command, R = "RT:" + PNR code + CR LF, D = the working PNR's
// relay text (D* detailed), P = the last paging command, K = the last paging kind.
enum class TFraming {
    Command,                // C
    CommandUnconverted,     // C, percent-encoded without the character-set conversion
    DetailedPnrCommand,     // D* C
    PnrCommand,             // D C
    RetrievePnrCommand,     // R D C
    RetrievePnrLine,        // R D CR LF C
    RetrieveCommand,        // R C
    Sfc,                    // K = PAT: P CR LF C CR LF "@I"; else R "PAT:A" CR LF C CR LF "@I"
    Add,                    // K = RRT: P CR LF C; else R C; then the customer's ID, CID, ADDR and BZ lines
    PnrCheckCommand,        // C; D is built as a check that it still fits a request
    PnrCheckPagingCommand,  // P CR LF C; D is built as a check
};

// What the kind does to the booking state around the reply.
enum class TEffect {
    None,
    CancelBeforeSending,  // the PNR code and the working PNR are cleared before sending
    Retrieval,            // the customer is forgotten; a "NO PNR" reply clears the PNR code
    BookingCreated,       // a reply that shows a stored booking clears the working PNR
    BookingUpdated,       // a reply that names the PNR code clears the working PNR
    AutoTicketing,        // the airline's auto-ticketing warning clears the working PNR
};

}  // namespace

struct TRelay::TKind {
    K Kind;
    QByteArray G::*Path;
    TPath PathUse;
    int Fields;
    TFraming Framing;
    TEffect Effect;
};

namespace {

using P = TPath;
using F = TFraming;
using E = TEffect;

// The complete set of relay kinds; any other number sends nothing.
const TRelay::TKind kKinds[] = {
    {K::Other, &G::URL_CMD_OTHER, P::CommandHead, kPg, F::Command, E::None},
    {K::AvH, &G::URL_CMD_AVH, P::LocalWhenSet, kPg | kEncode, F::Command, E::None},
    {K::Av2, &G::URL_CMD_AV2, P::LocalWhenSet, kPg | kEncode, F::Command, E::None},
    {K::Ss, &G::URL_CMD_SS, P::Setting, 0, F::DetailedPnrCommand, E::BookingCreated},
    {K::Etdz, &G::URL_CMD_ETDZ, P::Setting, 0, F::RetrievePnrCommand, E::None},
    {K::MemberInfo, &G::URL_CMD_MEMBERINFO, P::Setting, 0, F::Command, E::None},
    {K::Rt, &G::URL_CMD_RT, P::LocalWhenSet, kPg, F::Command, E::Retrieval},
    {K::XePnr, &G::URL_CMD_XEPNR, P::Setting, 0, F::RetrieveCommand, E::CancelBeforeSending},
    {K::Pat, &G::URL_CMD_PAT, P::Setting, kTs, F::Command, E::None},
    {K::Qte, &G::URL_CMD_QTE, P::Setting, kTs, F::Command, E::None},
    {K::Sfc, &G::URL_CMD_SFC, P::Setting, 0, F::Sfc, E::None},
    {K::Add, &G::URL_CMD_ADD, P::Setting, 0, F::Add, E::None},
    {K::Rrt, &G::URL_CMD_RRT, P::Setting, kPg, F::PnrCheckCommand, E::None},
    {K::RrtOk, &G::URL_CMD_RRTOK, P::Setting, 0, F::PnrCheckPagingCommand, E::None},
    {K::Nfd, &G::URL_CMD_NFD, P::Setting, kPg, F::PnrCheckCommand, E::None},
    {K::NfnNfr, &G::URL_CMD_NFNNFR, P::Setting, kPg, F::PnrCheckCommand, E::None},
    {K::TprTsl, &G::URL_CMD_TPRTSL, P::Setting, kPg, F::PnrCheckCommand, E::None},
    {K::Tktv, &G::URL_CMD_OTHER, P::Setting, 0, F::RetrievePnrLine, E::None},
    {K::Rtr, &G::URL_CMD_RTR, P::Setting, kPg, F::Command, E::None},
    {K::SsGroup, &G::URL_CMD_SSGROUP, P::Setting, 0, F::PnrCommand, E::BookingCreated},
    {K::Rtkt, &G::URL_CMD_OTHER, P::Setting, kPg, F::Command, E::None},
    {K::Adm, &G::URL_CMD_OTHER, P::Setting, kTs, F::Command, E::None},
    {K::Asr, &G::URL_CMD_OTHER, P::Setting, kTs, F::Command, E::None},
    {K::Trf, &G::URL_CMD_TRF, P::Setting, kPgZero, F::CommandUnconverted, E::None},
    {K::Help, &G::URL_CMD_HELP, P::Setting, kPg, F::Command, E::None},
    {K::UpdatePnr, &G::URL_CMD_UPDATEPNR, P::Setting, 0, F::RetrievePnrLine, E::BookingUpdated},
    {K::UpdatePnrRr, &G::URL_CMD_UPDATEPNR_RR, P::Setting, 0, F::RetrievePnrLine, E::AutoTicketing},
    {K::UpdatePnrTkt, &G::URL_CMD_UPDATEPNR_TKT, P::Setting, 0, F::RetrievePnrLine, E::AutoTicketing},
    {K::UpdatePnrSsrFoid, &G::URL_CMD_UPDATEPNR_SSRFOID, P::Setting, 0, F::RetrievePnrLine, E::AutoTicketing},
    {K::VoucherCompany, &G::URL_CMD_VOUCHERCOMPANY, P::Setting, 0, F::Command, E::None},
    {K::VoucherInfo, &G::URL_CMD_VOUCHERINFO, P::Setting, 0, F::Command, E::None},
    {K::VoucherPrinted, &G::URL_CMD_VOUCHERPRINTED, P::Setting, 0, F::Command, E::None},
    {K::VoucherCreate, &G::URL_CMD_VOUCHERCREATE, P::Setting, 0, F::Command, E::None},
    {K::VoucherDelete, &G::URL_CMD_VOUCHERDELETE, P::Setting, 0, F::Command, E::None},
    {K::DeliveryCompany, &G::URL_CMD_DELIVERYCOMPANY, P::Setting, 0, F::Command, E::None},
    {K::DeliveryInfo, &G::URL_CMD_DELIVERYINFO, P::Setting, 0, F::Command, E::None},
    {K::DeliveryPrinted, &G::URL_CMD_DELIVERYPRINTED, P::Setting, 0, F::Command, E::None},
    {K::CarDeliveryInfo, &G::URL_CMD_CARDELIVERYINFO, P::Setting, 0, F::Command, E::None},
    {K::CarDeliveryPrinted, &G::URL_CMD_CARDELIVERYPRINTED, P::Setting, 0, F::Command, E::None},
    {K::Use, &G::URL_CMD_USE, P::Setting, kPg, F::Command, E::None},
    {K::Sms, &G::URL_CMD_SMS, P::Setting, 0, F::Command, E::None},
    {K::SmsEterm, &G::URL_CMD_SMSETERM, P::Setting, 0, F::Command, E::None},
    {K::Lock, &G::URL_CMD_LOCK, P::Setting, 0, F::Command, E::None},
};

const TRelay::TKind* FindKind(uint16_t kind) {
    for (const TRelay::TKind& entry : kKinds)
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
    const TKind* entry = FindKind(kind);
    TRequest request;
    QByteArray answer;
    switch (entry ? BuildRequest(command, *entry, page, request) : TBuild::SendNothing) {
        case TBuild::Abort:
            return;
        case TBuild::Send:
            PostRelayForm(session, request.Address, request.Fields, answer);
            break;
        case TBuild::SendNothing:
            break;
    }
    // A retrieval forgets the customer's details before anything else can end the relay, so a later
    // booking never carries the previous customer's ID and note.
    if (entry && entry->Effect == TEffect::Retrieval) ClearCustomer();
    if (!TCheckCodeExchange(session).Answer(answer)) return;
    // The kind's steps follow the answer the command ends with: after a check code that is the answer to
    // the code, which tells whether the server stored the booking.
    if (entry) AfterReply(*entry, answer);
    reply = answer;
}

TRelay::TBuild TRelay::BuildRequest(const QByteArray& command, const TKind& entry, int32_t page,
                                    TRequest& request) {
    QByteArray path = Setting.*entry.Path;
    if (entry.PathUse == TPath::CommandHead) {
        QByteArray head;
        if (!RegexGroup(kCommandHeadPattern, command, 1, head)) return TBuild::SendNothing;
        path = ReplaceIgnoringCase(path, kCommandHeadPlaceholder, head);
    }
    request.Address = entry.PathUse == TPath::LocalWhenSet && Setting.IS_LOCAL
                          ? session.Scheme + Setting.LOCAL_HOST + ":" +
                                QByteArray::number(Setting.LOCAL_PORT) + kLocalRelayPath
                          : session.BaseUrl() + path;

    QByteArray text;
    if (!FrameCommand(command, entry, text)) return TBuild::Abort;
    request.Fields.append(
        "cmd=" + (entry.Framing == TFraming::CommandUnconverted ? URLEncode(text) : EncodeRelayCommand(text)));
    if (entry.Fields & kPg) request.Fields.append("pg=" + QByteArray::number(page));
    if (entry.Fields & kPgZero) request.Fields.append("pg=0");
    if (entry.Fields & kEncode) request.Fields.append("encode=" + QByteArray::number(session.AvMode));
    if (entry.Fields & kTs) request.Fields.append("ts=" + session.TimeStamp);

    if (entry.Effect == TEffect::CancelBeforeSending) {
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

bool TRelay::FrameCommand(const QByteArray& command, const TKind& entry, QByteArray& text) {
    const QByteArray retrieve = "RT:" + session.PnrCode + kCrLf;
    const QByteArray& paging = session.LastPagingCommand;
    QByteArray pnr;
    switch (entry.Framing) {
        case TFraming::Command:
        case TFraming::CommandUnconverted:
            text = command;
            return true;
        case TFraming::DetailedPnrCommand:
            if (!WorkingPnrText(true, pnr)) return false;
            text = pnr + command;
            return true;
        case TFraming::PnrCommand:
            if (!WorkingPnrText(false, pnr)) return false;
            text = pnr + command;
            return true;
        case TFraming::RetrievePnrCommand:
            if (!WorkingPnrText(false, pnr)) return false;
            text = retrieve + pnr + command;
            return true;
        case TFraming::RetrievePnrLine:
            if (!WorkingPnrText(false, pnr)) return false;
            text = retrieve + pnr + kCrLf + command;
            return true;
        case TFraming::RetrieveCommand:
            text = retrieve + command;
            return true;
        case TFraming::Sfc:
            text = session.LastPagingKind == RelayKind::Pat
                       ? paging + kCrLf + command + kCrLf + "@I"
                       : retrieve + "PAT:A" + kCrLf + command + kCrLf + "@I";
            return true;
        case TFraming::Add:
            text = session.LastPagingKind == RelayKind::Rrt ? paging + kCrLf + command : retrieve + command;
            if (!session.MemberId.isEmpty()) text += kCrLf + QByteArray("ID:") + session.MemberId;
            if (!session.CompanyId.isEmpty()) text += kCrLf + QByteArray("CID:") + session.CompanyId;
            if (!session.DeliveryAddress.isEmpty())
                text += kCrLf + QByteArray("ADDR:") + session.DeliveryAddress;
            if (!session.BzNote.isEmpty()) text += kCrLf + QByteArray("BZ:") + session.BzNote;
            return true;
        case TFraming::PnrCheckCommand:
            // The working PNR must still fit a request, though it is not sent.
            if (!WorkingPnrText(false, pnr)) return false;
            text = command;
            return true;
        case TFraming::PnrCheckPagingCommand:
            if (!WorkingPnrText(false, pnr)) return false;
            text = paging + kCrLf + command;
            return true;
    }
    return false;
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

void TRelay::AfterReply(const TKind& entry, const QByteArray& reply) {
    switch (entry.Effect) {
        case TEffect::BookingCreated:
            if (RegexTest(kBookedPattern1, reply) || RegexTest(kBookedPattern2, reply)) ClearWorkingPnr();
            break;
        case TEffect::Retrieval:
            if (RegexTest(kNoPnrPattern, reply)) session.PnrCode.clear();
            break;
        case TEffect::BookingUpdated:
            if (!session.PnrCode.isEmpty() && reply.contains(session.PnrCode)) ClearWorkingPnr();
            break;
        case TEffect::AutoTicketing:
            if (reply.contains(Utf8ToGbk("航空公司使用自动出票时限, 请检查PNR"))) ClearWorkingPnr();
            break;
        case TEffect::None:
        case TEffect::CancelBeforeSending:
            break;
    }
}
