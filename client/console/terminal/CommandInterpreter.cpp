/*
 * Takes one typed command at a time and decides whether it edits the working booking locally, goes
 * out through Relay, or is refused with a message. ExecCommand is the entry: it logs, records the
 * history, turns the command away while another is running, and sends it to RunLocked while the
 * session is locked. Otherwise Dispatch tries three tables of rows in turn, and the first row that
 * fits wins, so the order of tables and rows is part of the behaviour. The rows share their state
 * through the session: working booking, PnrCode, page number and last paging command.
 */
#include "console/terminal/CommandInterpreter.h"

#include "console/base/CmdHistory.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/pnr/SDList.h"
#include "console/session/ClientSession.h"
#include "console/session/RelayKind.h"
#include "console/settings/GlobalSetting.h"
#include "console/terminal/CommandTexts.h"
#include "console/terminal/CustomerListFormatter.h"
#include "console/terminal/LocalPnrCommands.h"
#include "console/terminal/MemberInfoParser.h"

#include <QList>

#include <exception>

namespace {

using S = TCommandSteps;
namespace K = RelayKind;
using TPage = TRelayedCommands::TPage;

// Kept as a plain literal, so each use has to pass it through Gbk; kNoPnr is shown without that
// step.
const char* const kRetrieveFirst = "系统提示：请先执行RT命令提取订座记录！";

bool Match(const char* pattern, const QByteArray& text, TRegexMatch& match) {
    return TRegex(pattern).Match(text, match);
}

// For rows that only need a yes or no. Many patterns have no closing $, so they accept whatever
// follows the part they describe.
bool Fits(const char* pattern, const QByteArray& text) {
    return TRegex(pattern).Test(text);
}

// Group 1 of the pattern on the text; empty when it does not match.
QByteArray Group1(const char* pattern, const QByteArray& text) {
    TRegexMatch match;
    return Match(pattern, text, match) ? match.Group(1) : QByteArray();
}

}  // namespace

// steps works on the session and relayed on steps, so a change made by one is seen by the others.
TCommandInterpreter::TCommandInterpreter(TClientSession& session)
    : session(session), steps(session), relayed(steps) {}

// The session may have no log; the text is then dropped.
void TCommandInterpreter::Log(const QByteArray& text) {
    if (session.Log) session.Log->WriteLine(text);
}

void TCommandInterpreter::NotifyLockStatus() {
    if (session.UpdateLockStatus) session.UpdateLockStatus();
}

// Built anew for each local command, on the session's own booking, availability result and
// customer list, so its edits need no copying back. The callbacks capture this, so the returned
// object must not outlive the interpreter; the rows use it as a temporary within one statement.
TLocalPnrCommands TCommandInterpreter::LocalCommands() {
    TLocalPnrCommands local(*session.WorkingPnr, session.AvResult, session.LastCustomerList, session.Log);
    local.ShowPnr = [this](const QByteArray& text) { steps.Show(text, S::kUnwrapped, S::kReplyStyle); };
    local.ShowMessage = [this](const QByteArray& text) { steps.Message(text); };
    return local;
}

void TCommandInterpreter::ExecCommand(const QByteArray& command) {
    try {
        Log(Gbk("处理命令:") + command);
        // Recorded before the busy and lock checks, so a command that is turned away is in the
        // history too.
        session.CommandHistory->Add(command);
        // The check-code wait of a relay runs the event loop; a command started from there would work on
        // the booking state under the running one.
        if (session.IsBusy()) {
            steps.Message(Gbk("系统提示：上一条指令尚未完成，请稍后再试"));
            return;
        }
        // While locked, no command gets to the row tables, not even purely local ones such as CP.
        if (session.PidLock) {
            RunLocked(command);
            return;
        }
        Dispatch(command);
    } catch (const std::exception& error) {
        // Only the prefix goes through Gbk; the exception's text is appended as it is.
        Report(Gbk("系统提示：") + error.what());
    }
}

// Called from ExecCommand's catch block. It is noexcept, so an exception leaving it would end the
// program; that is why everything is swallowed here. If Log throws, the message is not shown
// either.
void TCommandInterpreter::Report(const QByteArray& text) noexcept {
    try {
        Log(text);
        steps.Message(text);
    } catch (...) {
        // The console itself failed; there is nowhere left to say so.
    }
}

void TCommandInterpreter::RunLocked(const QByteArray& command) {
    // Every command sent while locked restarts the main window's count-down.
    NotifyLockStatus();
    const QByteArray encoded = TClientSession::EncodeCommand(command);
    QByteArray reply;
    session.PostForm(session.BaseUrl() + Setting.URL_CMD_LOCK,
                     {"cmd=" + encoded, "pid=" + QByteArray::number(session.PidLockId)}, reply);
    // PAT replies are shown in the command style, the others in the reply style.
    steps.Show(reply, S::kWrapped, S::StartsWith(encoded, "PAT") ? S::kCommandStyle : S::kReplyStyle);
    // UNLOCK must stand alone, in any letter case and with blanks allowed around it. PidLock at 0
    // sends the next command to Dispatch again, and the second notification lets the window follow
    // the change.
    if (Fits(R"re((?i)^\s*UNLOCK\s*$)re", encoded)) {
        session.PidLock = 0;
        session.PidLockId = -1;
        NotifyLockStatus();
    }
}

// A table returns true once one of its rows has taken the command, and || then skips the remaining
// tables. XEPNR depends on this: the booking table must see it before the element table, whose XE
// row would take it as well.
void TCommandInterpreter::Dispatch(const QByteArray& command) {
    if (DispatchBookingRows(command) || DispatchElementRows(command) || DispatchServerRows(command)) return;
    // Anything else goes to the reservation system as it is and becomes the paging context.
    session.PageNo = 1;
    const QByteArray reply = steps.Relay(command, K::Other, 1);
    steps.Keep(command, K::Other);
    steps.Show(reply, S::kWrapped, S::kReplyStyle);
}

// True also covers a row that only answered with an error message; false means that no row here
// fits. Longer keywords come before their own prefixes, RTR and RTKT before RT for instance, or
// the short row would take them.
bool TCommandInterpreter::DispatchBookingRows(const QByteArray& command) {
    TSDList& pnr = *session.WorkingPnr;
    TRegexMatch m;
    if (S::Equals(command, "CP")) {
        session.ClearScreen();
    } else if (S::StartsWith(command, "AV") || S::StartsWith(command, "A ")) {
        // The blank in "A " belongs to the test; without it ADM, ASR and ADD would end up here.
        relayed.Availability(command);
    } else if (S::Equals(command, "RTR")) {
        // Retrieval and RTR travel in one request: with PnrCode ABC123 it is RT/ABC123, kCrLf,
        // RTR. The paging context is not replaced.
        session.PageNo = 1;
        if (session.PnrCode.isEmpty())
            steps.Message(kNoPnr);
        else
            steps.Show(steps.Relay("RT/" + session.PnrCode + kCrLf + "RTR", K::Rtr, 1), S::kWrapped,
                       S::kReplyStyle);
    } else if (Fits(R"re((?i)^RTKT[\s:/](.*)$)re", command)) {
        // A separator is required after RTKT; without one the command falls through to the RT row
        // below.
        session.PageNo = 1;
        const QByteArray reply = steps.Relay(command, K::Rtkt, 1);
        steps.Keep(command, K::Rtkt);
        steps.Show(reply, S::kWrapped, S::kReplyStyle);
    } else if (Fits(R"re((?i)^ES\s*:?\s*$)re", command)) {
        // Only the SD elements are copied from the saved booking. With nothing saved the command
        // does nothing and shows nothing.
        if (session.SavedPnr) {
            pnr.CopyElements(*session.SavedPnr, "SD");
            steps.ShowPnr();
        }
    } else if (Match(R"re((?i)^CY\s*:?\s*(\w)\s*$)re", command, m)) {
        // S, C and A first empty the booking, so that it holds nothing but what is then taken in:
        // segments, segments with names, or everything. Any other letter, as in CY X, changes
        // nothing and just shows the booking.
        const QByteArray what = m.Group(1);
        if (S::Equals(what, "S")) {
            pnr.Clear();
            pnr.TakeSegments();
        } else if (S::Equals(what, "C")) {
            pnr.Clear();
            pnr.TakeSegmentsAndNames();
        } else if (S::Equals(what, "A")) {
            pnr.Clear();
            pnr.TakeAll();
        }
        steps.ShowPnr();
    } else if (S::StartsWith(command, "RT")) {
        relayed.Retrieve(command);
    } else if (S::StartsWith(command, "PAT")) {
        // The keyword is tested first and the full shape second, so a PAT without its colon gets
        // an example of the right form instead of falling through to the relay at the end of
        // Dispatch. ADM, ASR and QTE work the same way.
        if (!Fits(R"re((?i)^PAT:\s*(.*))re", command))
            steps.Message(Gbk("系统提示：指令格式错误，例 PAT:XX"));
        else
            relayed.Price(command, K::Pat);
    } else if (S::StartsWith(command, "ADM")) {
        if (!Fits(R"re((?i)^ADM:\s*(.*))re", command))
            steps.Message(Gbk("系统提示：指令格式错误，例 ADM:2"));
        else
            relayed.OnRetrievedBooking(command, K::Adm);
    } else if (S::StartsWith(command, "ASR")) {
        // The closing @ is added here after kCrLf, so ASR:2/12A goes out with it and the user need
        // not type it. ADM above is passed on as typed.
        if (!Fits(R"re((?i)^ASR:\s*(.*))re", command))
            steps.Message(Gbk("系统提示：指令格式错误，例 ASR:2/座位号"));
        else
            relayed.OnRetrievedBooking(command + kCrLf + "@", K::Asr);
    } else if (S::StartsWith(command, "TRFD")) {
        steps.Show(steps.Relay(command, K::Other), S::kWrapped, S::kCommandStyle);
    } else if (S::StartsWith(command, "TRFU") || S::StartsWith(command, "TRFX")) {
        steps.Show(steps.Relay(command, K::Other), S::kWrapped, S::kReplyStyle);
    } else if (S::StartsWith(command, "QTE")) {
        if (!Fits(R"re((?i)^QTE[:\s]\s*(.*))re", command))
            steps.Message(Gbk("系统提示：指令格式错误，例 QTE:/CA"));
        else
            relayed.Price(command, K::Qte);
    } else if (S::StartsWith(command, "XS")) {
        if (Fits(R"re((?i)^XS\s+FSQ\s*(\d+)\s*$)re", command)) {
            relayed.FareQuote(command);
        } else if (Fits(R"re((?i)^XS\s*FSPN\s*$)re", command)) {
            session.PageNo = 1;
            // FSPN refers to the display asked for last, so it is appended to that request and
            // sent under the same kind. After QTE:/CA the request is QTE:/CA, kCrLf, XS FSPN. The
            // extended text stays in the session for later paging.
            session.LastPagingCommand += kCrLf + command;
            steps.Show(steps.Relay(session.LastPagingCommand, session.LastPagingKind, 1), S::kWrapped,
                       S::kReplyStyle);
        } else {
            const QByteArray reply = steps.Relay(command, K::Other, 1);
            steps.Keep(command, K::Other);
            steps.Show(reply, S::kWrapped, S::kReplyStyle);
        }
    } else if (S::StartsWith(command, "\\") || S::StartsWith(command, "@")) {
        relayed.Seal(command);
    } else if (Fits(R"re((?i)^XEPNR)re", command)) {
        // A bare XEPNR is sent as XEPNR@; with anything after the keyword it goes out as typed.
        if (session.PnrCode.isEmpty())
            steps.Message(Gbk(kRetrieveFirst));
        else
            steps.Show(steps.Relay(S::Equals(command, "XEPNR") ? command + "@" : command, K::XePnr),
                       S::kWrapped, S::kReplyStyle);
    } else if (Fits(R"re((?i)^\s*ADD\s*([:\/](\w))?\s*(!?)\s*!?\s*$)re", command)) {
        // After RRT the booking's context is the RRT request itself.
        if (session.PnrCode.isEmpty() && session.LastPagingKind != K::Rrt) {
            steps.Message(Gbk(kRetrieveFirst));
            return true;
        }
        // The row's pattern allows one character after a colon or slash and up to two exclamation
        // marks, as in ADD/K!. ADDR does not fit it and so gets through to the element table.
        const QByteArray reply = steps.Relay(command, K::Add);
        steps.Show(reply, S::kUnwrapped, S::kReplyStyle);
        // Without an answer the server may not have the changes: the booking stays for another try.
        if (!reply.isEmpty()) {
            // Booking and code are dropped together; a code left behind would let RTR or XEPNR act
            // on a booking no longer held here.
            pnr.Clear();
            session.PnrCode.clear();
        }
        session.PageNo = 1;
    } else if (S::Equals(command, "I") || S::Equals(command, "IG")) {
        pnr.Clear();
        session.PnrCode.clear();
        session.PageNo = 1;
        steps.Show(kNoPnr, S::kWrapped, S::kReplyStyle);
    } else if (S::Equals(command, "IG2")) {
        // The counterpart of the row above: IG is sent to the server, while the local booking and
        // PnrCode stay.
        steps.Show(steps.Relay("IG", K::Other, 1), S::kWrapped, S::kReplyStyle);
    } else {
        return false;
    }
    return true;
}

// Rows that edit the working booking, usually ending with ShowPnr so the user sees the result.
// TKTV and SFC are the two that call Relay here.
bool TCommandInterpreter::DispatchElementRows(const QByteArray& command) {
    TSDList& pnr = *session.WorkingPnr;
    TRegexMatch m;
    if (S::StartsWith(command, "SD")) {
        LocalCommands().CmdSD(command);
    } else if (S::StartsWith(command, "XE")) {
        LocalCommands().CmdXE(command);
    } else if (Fits(R"re((?i)^(\d+)(/(\d+))?\s*(.*))re", command)) {
        LocalCommands().CmdLineChange(command);
    } else if (Fits(R"re((?i)^NM:?\s*(.*))re", command)) {
        LocalCommands().CmdNM(command);
    } else if (Fits(R"re((?i)^UNM:?\s*(.*))re", command)) {
        LocalCommands().CmdUNM(command);
    } else if (S::StartsWith(command, "GN")) {
        // An empty name leaves the GN element as it was; the booking is shown either way.
        const QByteArray name = Group1(R"re((?i)^GN:?\s*(.*))re", command);
        if (!name.isEmpty()) pnr.SetElement("GN", name);
        steps.ShowPnr();
    } else if (Fits(R"re((?i)^SSR:?\s*FOID\s+(\w{2})\s+(.*))re", command)) {
        // Has to come before the general SSR row further down, which would store the text as a
        // remark. Without a two-character code after FOID the command does go to that row.
        LocalCommands().CmdSsrFoid(command);
    } else if (S::StartsWith(command, "CT")) {
        LocalCommands().CmdCT(command);
    } else if (S::StartsWith(command, "TK")) {
        // Tested before the plain TK form, which would otherwise store TKTV:123 as a time limit of
        // TV:123.
        if (Fits(R"re((?i)^TKTV[\s:/]?(.*)$)re", command)) {
            if (session.PnrCode.isEmpty())
                steps.Message(Gbk(kRetrieveFirst));
            else
                steps.Show(steps.Relay(command, K::Tktv), S::kWrapped, S::kReplyStyle);
            return true;
        }
        if (Match(R"re((?i)^TKT[\s:/]+(.*)$)re", command, m)) {
            // TKT/999 is stored under TKT as T/999; with nothing after the separator the element
            // is left alone.
            if (!m.Group(1).isEmpty()) pnr.SetElement("TKT", "T/" + m.Group(1));
        } else {
            // TK:TL/1200 gives TL/1200, with or without the colon.
            const QByteArray limit = Group1(R"re((?i)^TK:?\s*(.*))re", command);
            if (!limit.isEmpty()) pnr.SetElement("TK", limit);
        }
        steps.ShowPnr();
    } else if (Fits(R"re((?i)^OSI:?\s*(.*))re", command)) {
        LocalCommands().CmdOSI(command);
    } else if (Fits(R"re((?i)^XN[:/]?\s*(.*))re", command)) {
        LocalCommands().CmdXN(command);
    } else if (Fits(R"re((?i)^TC:?\s*(.*))re", command)) {
        // The whole command is stored, keyword included, while GN keeps only the text after the
        // keyword.
        pnr.AddElement("TC", command);
        steps.ShowPnr();
    } else if (S::StartsWith(command, "ADDR")) {
        // Delivery time, date (".", "+", "-" or day, month and year) and address.
        if (!Match(
                R"re((?i)^ADDR\s*\/\s*(([^\/]*)\s*\/\s*(([\.\+\-])|(\d{2}\w{3}(\d{2,4})?))\s*\/\s*(.*)))re",
                command, m)) {
            steps.Message(Gbk("格式错误：ADDR/送票时间/送票日期/送票地址  如: ADDR/1800/./王顶堤"));
            return true;
        }
        // For ADDR/1800/./X group 1 is 1800/./X. The element gets the keyword put back in front,
        // and DeliveryAddress holds the bare group, so time and date are in it as well.
        pnr.SetElement("ADDR", "ADDR/" + m.Group(1));
        session.DeliveryAddress = m.Group(1);
        steps.ShowPnr();
    } else if (S::StartsWith(command, "BZ")) {
        // One character is required after the slash; the count digit and the three further parts
        // are optional. BZ/Y2/C/S gives group 1 as Y2/C/S, which goes to the element with its
        // keyword and to BzNote without.
        if (!Match(R"re((?i)^BZ\s*\/\s*((\w)(\d?)\s*(\/\s*(\w))?\s*(\/\s*(\w))?\s*(\/\s*(.*))?))re", command,
                   m)) {
            steps.Message(Gbk("格式错误：BZ/保险方式、份数/付款方式/出票方式/备注说明  如:BZ/Y2/C/S"));
            return true;
        }
        pnr.SetElement("BZ", "BZ/" + m.Group(1));
        session.BzNote = m.Group(1);
        steps.ShowPnr();
    } else if (S::StartsWith(command, "SSR") || S::StartsWith(command, "RMK")) {
        // SSR and RMK commands share the RMK element type and keep their full text, so the keyword
        // still tells them apart.
        pnr.AddElement("RMK", command);
        steps.ShowPnr();
    } else if (S::StartsWith(command, "SA")) {
        pnr.AddElement("SA", command);
        steps.ShowPnr();
    } else if (S::StartsWith(command, "SN")) {
        pnr.AddElement("SN", command);
        steps.ShowPnr();
    } else if (Match(R"re((?i)^FC[\s:/]+\s*(.*)$)re", command, m)) {
        // The separator is normalised to a colon: FC/A/B is stored as FC:A/B. FN and FP do the
        // same.
        pnr.SetElement("FC", "FC:" + m.Group(1));
        steps.ShowPnr();
    } else if (Match(R"re((?i)^FN[\s:/]+\s*(.*)$)re", command, m)) {
        pnr.SetElement("FN", "FN:" + m.Group(1));
        steps.ShowPnr();
    } else if (Match(R"re((?i)^FP[\s:/]+\s*(.*)$)re", command, m)) {
        pnr.SetElement("FP", "FP:" + m.Group(1));
        steps.ShowPnr();
    } else if (Match(R"re((?i)^EI[\s:/]?\s*(.*)$)re", command, m)) {
        // Unlike FC, FN and FP, the separator is optional here.
        pnr.SetElement("EI", "EI:" + m.Group(1));
        steps.ShowPnr();
    } else if (S::StartsWith(command, "SS")) {
        // Must stay below the SSR row, because SS is a prefix of SSR.
        LocalCommands().CmdSS(command);
    } else if (S::StartsWith(command, "SP")) {
        // SP works only on a booking with retrieved content; a locally built one gets kNoPnr.
        // SP:1/2 is stored as SP1/2.
        if (pnr.RetrievedCount < 1) {
            steps.Message(kNoPnr);
            return true;
        }
        pnr.SetElement("SP", "SP" + Group1(R"re((?i)^SP:?\s*(.*))re", command));
        steps.ShowPnr();
    } else if (Match(R"re((?i)^SFC:?\s*(\d+)\s*$)re", command, m)) {
        // Asks for a code of at least five characters, where other rows only ask that it is not
        // empty.
        if (session.PnrCode.size() < 5) {
            steps.Message(kNoPnr);
            return true;
        }
        session.PageNo = 1;
        // Rebuilt from the digits, so SFC 01 goes out as SFC:01.
        const QByteArray reply = steps.Relay("SFC:" + m.Group(1), K::Sfc, 1);
        steps.Show(reply, S::kWrapped, S::kReplyStyle);
        // Without an answer the fare may not be stored: the booking stays for another try.
        if (!reply.isEmpty()) {
            pnr.Clear();
            session.PnrCode.clear();
        }
    } else {
        return false;
    }
    return true;
}

// Last table: member data, paging, ticketing, fares, messages and the lock. What fits no row here
// is relayed by Dispatch as K::Other.
bool TCommandInterpreter::DispatchServerRows(const QByteArray& command) {
    TRegexMatch m;
    if (Match(R"re((?i)^ID:?\s*(.*))re", command, m)) {
        const QByteArray reply = steps.Relay("ID:" + m.Group(1), K::MemberInfo);
        // Set after Relay, so an exception there leaves the old member in place. The customer list
        // of an earlier SID is dropped, as LocalCommands would otherwise go on handing it to the
        // element commands.
        session.MemberId = m.Group(1);
        session.LastCustomerList.clear();
        TMemberInfoParser::ParseMemberInfo(reply, *session.WorkingPnr, session.Log);
        steps.ShowPnr();
    } else if (Match(R"re((?i)^CID:?\s*(.*))re", command, m)) {
        const QByteArray reply = steps.Relay("CID:" + m.Group(1), K::MemberInfo);
        // Unlike ID, this leaves MemberId and LastCustomerList alone.
        session.CompanyId = m.Group(1);
        TMemberInfoParser::ParseMemberInfo(reply, *session.WorkingPnr, session.Log);
        steps.ShowPnr();
    } else if (Match(R"re((?i)^SID:?\s*(.*))re", command, m)) {
        const QByteArray reply = steps.Relay("SID:" + m.Group(1), K::MemberInfo);
        // The raw reply is kept for the element commands; the formatted list is for display only.
        session.LastCustomerList = reply;
        steps.Show(TCustomerListFormatter::FormatSIDList(reply, session.Log), S::kUnwrapped, S::kReplyStyle);
    } else if (Match(R"re((?i)^ULS:?\s*(.*))re", command, m)) {
        relayed.CustomerList(m.Group(1));
    } else if (Match(R"re((?i)^HELP:?\s*(.*))re", command, m)) {
        session.PageNo = 1;
        steps.Show(steps.Relay("HELP:" + m.Group(1), K::Help, 1), S::kWrapped, S::kReplyStyle);
        steps.Keep(command, K::Help);
    } else if (Fits(R"re((?i)^PG\s*$)re", command)) {
        // The paging words must be the whole command. PN 2, for example, fits no row and is
        // relayed as K::Other.
        relayed.Page(command, TPage::Current);
    } else if (Fits(R"re((?i)^PF\s*$)re", command)) {
        relayed.Page(command, TPage::First);
    } else if (Fits(R"re((?i)^PN\s*$)re", command)) {
        relayed.Page(command, TPage::Next);
    } else if (Fits(R"re((?i)^PB\s*$)re", command)) {
        relayed.Page(command, TPage::Previous);
    } else if (Fits(R"re((?i)^PL\s*$)re", command)) {
        relayed.Page(command, TPage::Last);
    } else if (S::StartsWith(command, "ETDZ")) {
        steps.Show(steps.Relay(command, K::Etdz, 1), S::kWrapped, S::kReplyStyle);
    } else if (Fits(R"re((?i)^\s*RRT[\s:/]+OK\s*$)re", command)) {
        // Comes before the general RRT row, whose pattern also fits RRT:OK and which would make it
        // the paging context.
        steps.Show(steps.Relay(command, K::RrtOk, 1), S::kWrapped, S::kReplyStyle);
    } else if (Fits(R"re((?i)^\s*RRT[\s:/]+\s*(.*)$)re", command)) {
        session.PageNo = 1;
        const QByteArray reply = steps.Relay(command, K::Rrt, 1);
        steps.Show(reply, S::kWrapped, S::kReplyStyle);
        // Being kept as K::Rrt is what lets a following ADD through although PnrCode is empty.
        steps.Keep(command, K::Rrt);
    } else if (Fits(R"re((?i)^NFD[:\s]\s*(.*))re", command)) {
        session.PageNo = 1;
        const QByteArray reply = steps.Relay(command, K::Nfd, 1);
        steps.Keep(command, K::Nfd);
        steps.Show(reply, S::kUnwrapped, S::kReplyStyle);
    } else if (Fits(R"re((?i)^NFN[:\s]\s*(.*))re", command) || Fits(R"re((?i)^NFR[:\s]\s*(.*))re", command)) {
        // A fare rule or note refers to the fare display it was asked from.
        session.PageNo = 1;
        const QByteArray request = session.LastPagingCommand + kCrLf + command;
        const QByteArray reply = steps.Relay(request, K::NfnNfr, 1);
        // The joined request is kept rather than the typed line, so paging repeats the fare
        // display together with the rule.
        steps.Keep(request, K::NfnNfr);
        steps.Show(reply, S::kWrapped, S::kReplyStyle);
    } else if (Match(R"re((?i)^FD[\s:/]?(\d+)$)re", command, m)) {
        // Only FD with a number, such as FD3 or FD:3, is handled here; FD with other text goes on
        // to the general relay.
        relayed.FlightDetails(m.Group(1));
    } else if (Fits(R"re((?i)^USE\s?(IBE|ETERM|TRAVELSKYWEB)?\s?(\w{1,6})?\s*$)re", command)) {
        steps.Show(steps.Relay(command, K::Use, 1), S::kWrapped, S::kReplyStyle);
        // After USE no booking counts as retrieved, so RTR, XEPNR and TKTV ask for one first.
        session.PnrCode.clear();
        session.LastPagingCommand = command;
    } else if (Match(R"re((?i)^(TPR|TSL)A:?\s*(.*))re", command, m)) {
        // The A is removed before sending: TPRA:1 goes out as TPR:1 with page 0 and does not
        // become the paging context. This row must precede the next one, whose pattern fits TPRA
        // too.
        steps.Show(steps.Relay(m.Group(1) + ":" + m.Group(2), K::TprTsl, 0), S::kWrapped, S::kReplyStyle);
    } else if (Fits(R"re((?i)^(TPR|TSL):?\s*(.*))re", command)) {
        session.PageNo = 1;
        const QByteArray reply = steps.Relay(command, K::TprTsl, 1);
        steps.Show(reply, S::kWrapped, S::kReplyStyle);
        steps.Keep(command, K::TprTsl);
    } else if (S::StartsWith(command, "VOUCHERCREATE:")) {
        // 13 or 14 word characters or hyphens, a slash, then 10 word characters:
        // 999-1234567890/1234567890 fits, its first part being 14 long.
        if (!Fits(R"re((?i)^VOUCHERCREATE:([\w-]{13,14})/([\w]{10}))re", command)) {
            steps.Message(Gbk("系统提示：指令格式错误，例VOUCHERCREATE:客票号/行程单号"));
            return true;
        }
        steps.Show(steps.Relay(command, K::VoucherCreate, 1), S::kWrapped, S::kReplyStyle);
        session.LastPagingCommand = command;
    } else if (S::StartsWith(command, "VOUCHERDELETE:")) {
        if (!Fits(R"re((?i)^VOUCHERDELETE:([\w-]{13,14})/([\w]{10}))re", command)) {
            steps.Message(Gbk("系统提示：指令格式错误，例VOUCHERDELETE:客票号/行程单号"));
            return true;
        }
        steps.Show(steps.Relay(command, K::VoucherDelete, 1), S::kWrapped, S::kReplyStyle);
        session.LastPagingCommand = command;
    } else if (S::StartsWith(command, "SMS")) {
        // 0 stands for neither form fitting, so K::SmsEterm and K::Sms must not be 0. The first
        // form takes a five or six character code after SMS:I/; the second an 11-digit number, the
        // text and optionally a last part of 10 to 30 characters.
        uint16_t kind = 0;
        if (Fits(R"re((?i)^\s*SMS:I/(\w{5,6})\s*(.*))re", command))
            kind = K::SmsEterm;
        else if (Fits(R"re((?i)^\s*SMS[\s:\/]+(\d{11})\s*\/\s*(.*?)(\/(\w{10,30}))?$)re", command))
            kind = K::Sms;
        if (kind == 0)
            steps.Message(
                Gbk("系统提示：指令格式错误，例SMS/手机号/内容  或者SMS/手机号/内容/订单号, 或者 "
                    "SMS:I/PNR编号 "));
        else
            steps.Show(steps.Relay(command, kind, 1), S::kWrapped, S::kReplyStyle);
    } else if (Fits(R"re((?i)^\s*LOCK\s*$)re", command)) {
        const QByteArray reply = steps.Relay(command, K::Lock, 1);
        int lockId = 0;
        // The lock takes effect only when the reply ends in a colon and a number that ParseInteger
        // accepts: a reply ending in :42 sets PidLockId to 42, which RunLocked then sends as pid.
        // Any other reply is just shown and the session stays unlocked.
        if (Match(R"re((?i)^.*:(\d+)$)re", reply, m) && ParseInteger(m.Group(1), lockId)) {
            session.PidLock = 1;
            session.PidLockId = lockId;
        }
        steps.Show(reply, S::kWrapped, S::kReplyStyle);
        // Told in both cases, after the reply is on the screen.
        NotifyLockStatus();
    } else {
        return false;
    }
    return true;
}
