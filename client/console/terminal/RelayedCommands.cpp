/*
 * Turns console commands into server requests, relays and shows them through TCommandSteps, and
 * leaves in the session what later commands build on. Availability fills AvResult, which
 * FlightDetails indexes, and stores the request and kind that Page sends again. Retrieve sets
 * PnrCode, which the pricing methods and OnRetrievedBooking put in front of their text; without a
 * code, pricing falls back to the segments of the working PNR. Input that fails a check is
 * answered with a message and nothing is relayed.
 */
#include "console/terminal/RelayedCommands.h"

#include "console/base/Gbk.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/pnr/AvParser.h"
#include "console/pnr/AvResult.h"
#include "console/pnr/SDList.h"
#include "console/session/ClientSession.h"
#include "console/session/RelayKind.h"
#include "console/terminal/CommandSteps.h"
#include "console/terminal/CommandTexts.h"
#include "console/terminal/CustomerListFormatter.h"

namespace {

using S = TCommandSteps;
namespace K = RelayKind;

// One-character option, cities, date (".", "+", "-" or day, month and year), and after a further "/" the
// rest: the three forms an availability request may take.
const char* const kAvailabilityForms[] = {
    R"re((?i)^A[V\s]?:?(\w)?[\s/]?([a-z]{3})?([a-z]{3})$)re",
    R"re((?i)^A[V\s]?:?(\w)?\s*\/?\s*([A-Za-z]{3})?([A-Za-z]{3})\s*\/?\s*)re"
    R"re((([\.\+\-])|(\d{1,2}\w{3}(\d{2,4})?))?\s*$)re",
    R"re((?i)^A[V\s]?:?(\w)?\s*\/?\s*([A-Za-z]{3})?([A-Za-z]{3})\s*\/?\s*)re"
    R"re((([\.\+\-])|(\d{1,2}\w{3}(\d{2,4})?))?\s*\/(.*)$)re",
};

}  // namespace

// Holds references to the steps and to the session they work on, so both must outlive this object.
TRelayedCommands::TRelayedCommands(TCommandSteps& steps) : steps(steps), session(steps.Session()) {}

// The forms are tried in order and the first match wins. "AVH/TSNCAN/+" fails the first, which
// ends after the cities, and fits the second with the groups H, TSN, CAN and "+"; the request
// becomes "AV:H/TSNCAN/+".
void TRelayedCommands::Availability(const QByteArray& command) {
    TRegexMatch m;
    bool matched = false;
    for (const char* form : kAvailabilityForms)
        if ((matched = TRegex(form).Match(command, m))) break;
    if (!matched) {
        steps.Message(Gbk("系统提示：AV格式不正确") + kCrLf + Gbk("例 AVH/TSNCAN/+"));
        return;
    }

    // A new query starts a new display, so the page count restarts before the request is relayed.
    session.PageNo = 1;
    QByteArray request = "AV:" + m.Group(1) + "/" + m.Group(2) + m.Group(3);
    if (!m.Group(4).isEmpty()) request += "/" + m.Group(4);
    // Group 8 exists just in the third form: in "AVTSNCAN/12DEC/CA" group 4 is "12DEC" and group 8
    // is "CA".
    if (!m.Group(8).isEmpty()) request += "/" + m.Group(8);
    // An option letter asks for the one-line display; without one the server answers in the mode's layout.
    const uint16_t kind = m.Group(1).isEmpty() ? K::Av2 : K::AvH;
    const QByteArray reply = steps.Relay(request, kind, 1);
    session.LastPagingKind = kind;

    // Display and parser go together: the text Show returns is what gets parsed, and the flag or
    // ParseAV2 tells how it was laid out. A change to one side needs the same change on the other,
    // or AvResult no longer fits the screen.
    if (!session.AvMode) {
        TAvParser::ParseAV(steps.Show(reply, S::kUnwrapped, S::kReplyStyle), false, session.AvResult);
    } else {
        const QByteArray plain = steps.Show(reply, S::kWrapped, S::kReplyStyle);
        if (kind == K::AvH)
            TAvParser::ParseAV(plain, true, session.AvResult);
        else
            TAvParser::ParseAV2(plain, session.AvResult);
    }
    // Stores the rebuilt request, not the typed text. PagingAvOrNfd relies on its leading "AV".
    session.LastPagingCommand = request;
}

// The number counts from 1. The test for a result comes first, so Items is not touched before an
// availability reply has been parsed.
void TRelayedCommands::FlightDetails(const QByteArray& number) {
    session.PageNo = 1;
    int n = 0;
    if (!session.AvResult || !ParseInteger(number, n) || n < 1 || n > session.AvResult->Items.size()) {
        steps.Message(Gbk("系统提示：请检查数字"));
        return;
    }
    // The n-th flight of the result, which on a connection is not the n-th availability line.
    const TAVRESULT_ITEM& item = session.AvResult->Items.at(n - 1);
    // For flight CZ3101 from TSN to CAN this gives "FD:TSNCAN/", the date text of the result, and
    // "/CZ".
    const QByteArray request =
        "FD:" + item.FromCity + item.ToCity + "/" + session.AvResult->DateText + "/" + item.Flight.left(2);
    steps.Show(steps.Relay(request, K::Other, 1), S::kUnwrapped, S::kReplyStyle);
}

// Works in two ways. Without a code, "RT" shows the working PNR if it has lines and otherwise asks
// the server for the current code; with options, as in "RTC", it goes to the server even when
// there are lines. With a code, that code becomes the current one.
void TRelayedCommands::Retrieve(const QByteArray& command) {
    static const TRegex kOptionsOnly(R"re((?i)^RT:?\s*(((N)?(C)?(A)?(U1)?)\s*)?$)re");
    static const TRegex kWithCode(R"re((?i)^RT:?\s*(((N)?(C)?(A)?(U1)?)\s*/)?\s*(.*)\s*)re");
    TSDList& pnr = *session.WorkingPnr;
    TRegexMatch m;
    if (kOptionsOnly.Match(command, m)) {
        const QByteArray options = m.Group(2);
        if (options.isEmpty() && pnr.Count() > 0)
            steps.ShowPnr();
        else if (session.PnrCode.isEmpty())
            steps.Message(kNoPnr);
        else
            steps.Show(steps.Relay("RT" + options + "/" + session.PnrCode, K::Rt), S::kWrapped,
                       S::kReplyStyle);
        return;
    }

    kWithCode.Match(command, m);  // fits every command that begins with "RT"
    // In "RTC/ABC12" group 2 is "C" and group 7 is "ABC12"; in "RTABC12" the options stay empty
    // and group 7 is again "ABC12".
    session.PnrCode = m.Group(7);
    const QByteArray options = m.Group(2);
    QByteArray request;
    // A retrieval with options is just displayed and leaves the working PNR alone. "RT/ABC12" also
    // sends "RTN/ABC12" but parses the reply, whereas a typed "RTN/ABC12" does not.
    if (!options.isEmpty()) {
        request = "RT" + options + "/" + m.Group(7);
        steps.Show(steps.Relay(request, K::Rt), S::kWrapped, S::kReplyStyle);
    } else {
        request = "RTN/" + m.Group(7);
        const QByteArray reply = steps.Relay(request, K::Rt);
        // The booking in work is kept aside; ES brings its segments back.
        session.SavedPnr = TSDList::CreateCopy(pnr);
        // Must follow the copy, which would otherwise be empty. If ParseRT then refuses the reply,
        // the raw text is shown and the former booking is left in SavedPnr.
        pnr.Clear();
        if (pnr.ParseRT(session.PnrCode, reply))
            steps.ShowPnr();
        else
            steps.Show(reply, S::kWrapped, S::kReplyStyle);
    }
    session.PageNo = 1;
    steps.Keep(request, K::Rt);
}

// A known code wins over the segments: with ABC12 the request is the line "RT:ABC12" followed by
// the command. With neither a code nor segments there is nothing to price.
void TRelayedCommands::Price(const QByteArray& command, uint16_t kind) {
    QByteArray request;
    if (!session.PnrCode.isEmpty()) {
        request = "RT:" + session.PnrCode + kCrLf + command;
    } else {
        const QByteArray segments = session.WorkingPnr->BuildCommandText("SD", kCrLf, false);
        if (segments.isEmpty()) {
            steps.Message(kNoPnr);
            return;
        }
        request = segments + command;
    }
    session.PageNo = 1;
    steps.Show(steps.Relay(request, kind, 1), S::kWrapped, S::kCommandStyle);
    steps.Keep(request, kind);
}

// Unlike Price, this has no fallback to the segments of the working PNR: a code must have been
// retrieved.
void TRelayedCommands::OnRetrievedBooking(const QByteArray& text, uint16_t kind) {
    if (session.PnrCode.isEmpty()) {
        steps.Message(Gbk("请先RT"));
        return;
    }
    session.PageNo = 1;
    const QByteArray request = "RT:" + session.PnrCode + kCrLf + text;
    steps.Show(steps.Relay(request, kind, 1), S::kWrapped, S::kCommandStyle);
    steps.Keep(request, kind);
}

void TRelayedCommands::FareQuote(const QByteArray& command) {
    QByteArray request;
    if (!session.PnrCode.isEmpty()) {
        request = "RT:" + session.PnrCode + kCrLf;
    } else {
        request = session.WorkingPnr->BuildCommandText("SD", kCrLf, false);
        if (request.isEmpty()) {
            steps.Message(kNoPnr);
            return;
        }
    }
    // The fare number refers to the last pricing display, so that request goes along.
    request += session.LastPagingCommand + kCrLf + command;
    session.PageNo = 1;
    steps.Show(steps.Relay(request, K::Qte, 1), S::kWrapped, S::kCommandStyle);
}

// A retrieved booking is sent as an update without the completeness tests, which apply to a new
// one. The individual test comes before the group test, so a booking that passes both is sent as
// Ss.
void TRelayedCommands::Seal(const QByteArray& command) {
    TSDList& pnr = *session.WorkingPnr;
    if (pnr.RetrievedCount != 0) {
        // The kinds are tried by rank: a line holding nothing but RR, blanks aside, outranks a TKT
        // element, and without either the plain update kind stays.
        uint16_t kind = K::UpdatePnr;
        if (pnr.FindLine(R"re((?i)^\s*RR\s*$)re") > 0)
            kind = K::UpdatePnrRr;
        else if (pnr.CountElement("TKT") > 0)
            kind = K::UpdatePnrTkt;
        steps.Show(steps.Relay(command, kind), S::kWrapped, S::kReplyStyle);
    } else if (pnr.Count() == 0) {
        steps.Message(kNoPnr);
    } else if (pnr.IsComplete()) {
        steps.Show(steps.Relay(command, K::Ss), S::kUnwrapped, S::kReplyStyle);
    } else if (pnr.IsGroupComplete()) {
        steps.Show(steps.Relay(command, K::SsGroup), S::kUnwrapped, S::kReplyStyle);
    } else {
        steps.Message(Gbk("系统提示：请检查姓名组、联系组、出票组是否完全输入！"));
    }
}

void TRelayedCommands::CustomerList(const QByteArray& memberId) {
    // An id typed with the command wins over the remembered one, which is not changed here.
    const QByteArray id = memberId.isEmpty() ? session.MemberId : memberId;
    if (id.isEmpty()) {
        steps.Message(Gbk("系统提示：ID指令后执行ULS 或者ULS后接ID编号"));
        return;
    }
    const QByteArray reply = steps.Relay("ULS:" + id, K::MemberInfo);
    // The raw reply is kept, not the formatted text with the hint that is shown below.
    session.LastCustomerList = reply;
    const QByteArray text = TCustomerListFormatter::FormatULSList(reply, session.Log) + "\r\x1c" +
                            Gbk("系统提示：使用UNM快速导入常旅客，格式：UNM 编号.编号 ") + "\r" +
                            Gbk("支持 姓名和身份证号同时录入,如: UNM 编号.编号.姓名-身份证号") + "\x1d";
    steps.Show(text, S::kUnwrapped, S::kReplyStyle);
}

// Judges by the stored request text, not by its kind, so a pricing request that begins with "RT:"
// counts as another display.
bool TRelayedCommands::PagingAvOrNfd() const {
    return S::StartsWith(session.LastPagingCommand, "AV") || S::StartsWith(session.LastPagingCommand, "NFD");
}

void TRelayedCommands::ShowFirstPageLike(const QByteArray& reply) {
    if (PagingAvOrNfd()) {
        TAvParser::ParseAV(steps.Show(reply, S::kUnwrapped, S::kReplyStyle), false, session.AvResult);
    } else {
        steps.Show(reply, S::kWrapped, S::kReplyStyle);
        TAvParser::ParseAV(reply, true, session.AvResult);
    }
}

// Current, First, Next and Previous repeat the stored request unchanged, so the pages differ by
// PageNo and the page argument, not by the text. PageNo is therefore moved before the relay.
void TRelayedCommands::Page(const QByteArray& command, TPage page) {
    const QByteArray context = session.LastPagingCommand;
    const uint16_t kind = session.LastPagingKind;
    switch (page) {
        case TPage::Current:
            steps.Show(steps.Relay(context, kind), PagingAvOrNfd() ? S::kUnwrapped : S::kWrapped,
                       S::kReplyStyle);
            return;
        case TPage::First:
            session.PageNo = 1;
            ShowFirstPageLike(steps.Relay(context, kind, 1));
            return;
        case TPage::Next: {
            ++session.PageNo;
            const QByteArray reply = steps.Relay(context, kind);
            // Availability pages are parsed again so that FlightDetails counts in the flights now
            // on screen. The other kinds are shown without touching AvResult.
            if (kind == K::AvH || (kind == K::Av2 && !session.AvMode)) {
                TAvParser::ParseAV(steps.Show(reply, S::kUnwrapped, S::kReplyStyle), false, session.AvResult);
            } else if (kind == K::Av2) {
                TAvParser::ParseAV2(steps.Show(reply, S::kWrapped, S::kReplyStyle), session.AvResult);
            } else {
                steps.Show(reply, kind == K::Nfd ? S::kUnwrapped : S::kWrapped, S::kReplyStyle);
            }
            return;
        }
        case TPage::Previous:
            // Page 1 is the lower bound: from page 2 the count drops to 1 and the request goes
            // out, while from page 1 nothing is sent.
            if (session.PageNo <= 1) {
                steps.Message(Gbk("系统提示：已经到达首页"));
                return;
            }
            --session.PageNo;
            ShowFirstPageLike(steps.Relay(context, kind));
            return;
        case TPage::Last:
            session.PageNo = 1;
            // Here the paging command itself goes along, on a line after the stored request.
            // LastPagingCommand is not extended by it.
            ShowFirstPageLike(steps.Relay(context + kCrLf + command, kind, 1));
            return;
    }
}
