/*
 * Sends the session's requests to the agency server over the session's one HTTP client and turns
 * the replies into GBK text or small structures. Addresses are paths from the settings put behind
 * the session's base URL, and Login also writes user, password, cookie value and time stamp into
 * the shared session state. Except for UploadIDCard, the request methods catch transport
 * exceptions themselves, log them, drop the connection and leave the caller's output as it was,
 * apart from Login, which sets its message. Login news, payment-order replies and itinerary
 * replies are handed back as raw bytes, without conversion.
 */
#include "console/session/SessionRequests.h"

#include "console/base/Cipher.h"
#include "console/base/ConsoleStyle.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/screen/ConsoleRenderer.h"
#include "console/session/HttpClient.h"
#include "console/session/SessionState.h"
#include "console/settings/GlobalSetting.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr char kUtf8Charset[] = "(?i)UTF-?8";
// Group 1 is the result word, group 2 the message. The greedy .* runs to the last closing quote,
// slash and bracket it can reach, so the message may itself hold quotes and tags.
constexpr char kLoginPattern[] = R"re((?i)\<login\s*value="(\w*)"\s*msg="(.*)"\/>)re";
// The cookie value ends at the first ";" (attributes follow it).
constexpr char kSessionCookiePattern[] = "(?i)PHPSESSID=([^;]*)";
constexpr char kNoticeTarget[] = "qkair/index.php?ctl=admin";
constexpr int kMaxOffices = 10000;

QByteArray ErrorPrefix() {
    return Utf8ToGbk("错误:");
}
QByteArray NetworkFailureText() {
    return Utf8ToGbk("错误:网络请求失败，请检查与服务器之间网络。");
}

// Asks the setting anew on each call; the hyphen is optional, so "utf8" counts as well as "UTF-8".
bool RepliesInUtf8() {
    return RegexTest(kUtf8Charset, Setting.ETERM_CODE_IN);
}

// To be applied once per reply: text that is GBK already would be garbled by a second conversion.
QByteArray FromServer(const QByteArray& body) {
    return RepliesInUtf8() ? Utf8ToGbk(body) : body;
}

// The session may have been created without a log, hence the null check in one place.
void WriteSessionLog(TLog* log, const QByteArray& text) {
    if (log) log->WriteLine(text);
}

}  // namespace

QByteArray TSessionRequests::Address(const QByteArray& path) const {
    return session.BaseUrl() + path;
}

// Hands back the body alone. Exceptions of the client pass through to the catch blocks of the
// calling methods.
QByteArray TSessionRequests::Get(const QByteArray& address) {
    return session.Http->Get(address).Body;
}

void TSessionRequests::ReportFailure(const std::exception& failure, bool showOnConsole) {
    const QByteArray text = ErrorPrefix() + failure.what();
    // A reply over the size limit is always shown, so the agent learns why the request brought nothing.
    if (showOnConsole || dynamic_cast<const THttpReplyTooLarge*>(&failure)) session.ShowSystemMessage(text);
    WriteSessionLog(session.Log, text);
    // The failed exchange may have stopped halfway through a reply, so the next request must not
    // go on with this connection.
    session.Http->Disconnect();
}

// User and password are stored before the request goes out and stay in the session even when the
// login fails. False means either a transport failure, with message set to the network error text,
// or an answer whose result word is not "true".
bool TSessionRequests::Login(const QByteArray& user, const QByteArray& password, QByteArray& message) {
    session.UserName = user;
    session.Password = password;
    const QList<QByteArray> fields = {"username=" + URLEncode(user),
                                      "password=" + MD5HexUpper(password).toLower(),
                                      "version=" + session.ClientVersion};
    THttpResponse response;
    try {
        response = session.Http->PostForm(Address(Setting.URL_LOGIN), fields);
    } catch (const std::exception& failure) {
        message = NetworkFailureText();
        WriteSessionLog(session.Log, message + failure.what());
        session.Http->Disconnect();
        return false;
    }

    TRegexMatch match;
    QByteArray value;
    // Without a matching tag value stays empty: the login counts as failed and message keeps the
    // text the caller passed in.
    if (TRegex(kLoginPattern).Match(response.Body, match)) {
        value = match.Group(1);
        // Only the server's text is converted: the caller's own text is GBK already.
        message = RepliesInUtf8() ? Utf8ToGbk(match.Group(2)) : match.Group(2);
    }
    const bool success = value.compare("true", Qt::CaseInsensitive) == 0;

    // From here on the steps run for a refused login as well. The time stamp has no year: 5 March,
    // 14:07:09.042 gives "0305140709042".
    RegexGroup(kSessionCookiePattern, response.Header("Set-Cookie"), 1, session.SessionId);
    session.TimeStamp = QDateTime::currentDateTime().toString("MMddhhmmsszzz").toLatin1();
    // The notices are cut out of message, so this has to follow its conversion to GBK above; the
    // ">" prompt then comes after them.
    ShowNotices(message);
    session.AddTermText(">", 0);
    return success;
}

// The server's notices sysMessage1..3 show as links to the administration page, labelled in reverse.
void TSessionRequests::ShowNotices(const QByteArray& message) {
    static const char* const kLabels[] = {"公告3", "公告2", "公告1"};
    for (int n = 1; n <= 3; ++n) {
        const QByteArray notice = GetTagValue("sysMessage" + QByteArray::number(n), message);
        // A notice without text is left out and the other labels do not move: sysMessage2 alone
        // still shows as 公告2.
        if (notice.isEmpty()) continue;
        const QByteArray markup = "<a><href><jump>" + QByteArray(kNoticeTarget) + "</jump><alt>" +
                                  Utf8ToGbk(kLabels[n - 1]) + "</alt></href><tag>" + Utf8ToGbk("[公告]") +
                                  notice + "</tag></a>";
        session.ShowReply(markup, false, ConsoleStyle::Reply, false, true);
    }
}

// A failure is only logged, unless the reply was over the size limit, and text then keeps its
// earlier content.
void TSessionRequests::GetLoginNews(QByteArray& text) {
    try {
        text = Get(Address(Setting.URL_LOGINNEWS));
    } catch (const std::exception& failure) {
        ReportFailure(failure, false);
    }
}

// No value means that the request failed or the reply had no usable office count; an empty list
// means that the count was readable but there was nothing to list.
std::optional<QList<QByteArray>> TSessionRequests::GetPidOffices() {
    QByteArray body;
    try {
        body = FromServer(Get(Address(Setting.URL_GETPIDOFFICE)));
    } catch (const std::exception& failure) {
        ReportFailure(failure, true);
        return std::nullopt;
    }
    int count = 0;
    const QByteArray number = GetTagValue("OfficeNumber", body);
    if (!IsInteger(number) || !ParseInteger(number, count)) return std::nullopt;
    // The count is the server's word: the list ends at the highest office tag the reply carries (a missing
    // one below it gives an empty line), and never holds more than kMaxOffices.
    const QHash<QByteArray, QByteArray> tags = OfficeTags(body);
    // With tags 1 and 3 in the reply, highest is 3: a count of 5 gives three lines, the second one
    // empty, and a count of 2 gives two.
    int highest = 0;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        int n = 0;
        // Printing the number back and comparing it with the key drops forms such as "007", which
        // the lookup by plain number below would not find. Numbers over the limit are ignored, not
        // cut down to it.
        if (ParseInteger(it.key(), n) && n <= kMaxOffices && QByteArray::number(n) == it.key())
            highest = std::max(highest, n);
    }
    QList<QByteArray> offices;
    // Offices count from 1; a count of zero or less gives an empty list.
    for (int i = 1; i <= std::min(count, highest); ++i) offices.append(tags.value(QByteArray::number(i)));
    return offices;
}

// Each "<OfficeN>…</OfficeN>" of the reply in one pass, tag names without case: N → the text up to the first
// closing tag behind the first opening one.
// An office's text runs from its first opening tag to the office tag that follows, which must close it:
// texts never overlap, so a reply of any size lists its offices in no more memory than it holds itself.
QHash<QByteArray, QByteArray> TSessionRequests::OfficeTags(const QByteArray& body) {
    // Lower-casing works byte by byte and keeps the length, so positions found in lower hold in
    // body too. The texts are cut from body, because lower-casing can also change the second byte
    // of a GBK character.
    const QByteArray lower = body.toLower();
    QHash<QByteArray, QByteArray> tags;
    QSet<QByteArray> opened;
    QByteArray open;  // the office whose opening tag came last, until the next office tag
    qsizetype textStart = 0;
    for (qsizetype at = lower.indexOf("<"); at >= 0; at = lower.indexOf('<', at + 1)) {
        const bool closing = lower.mid(at + 1, 1) == "/";
        const qsizetype name = at + (closing ? 2 : 1);
        if (lower.mid(name, 6) != "office") continue;
        qsizetype end = name + 6;
        while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9') ++end;
        // At least one digit and then directly ">" are required. This also passes over
        // OfficeNumber, which shares the prefix, without ending the office that is open.
        if (end == name + 6 || end >= lower.size() || lower[end] != '>') continue;
        const QByteArray n = lower.mid(name + 6, end - name - 6);
        // n has at least one digit here, so it cannot equal an empty open. If Office1 opens and
        // then Office2 opens and closes, Office2 is stored, while a later closing Office1 finds
        // open empty and stores nothing.
        if (closing && n == open) tags.insert(n, body.mid(textStart, at - textStart));
        open.clear();
        // Only the first opening tag of a number counts, even if its text was never closed, so a
        // repeated tag cannot replace an earlier text.
        if (!closing && !opened.contains(n)) {
            opened.insert(n);
            open = n;
            textStart = end + 1;
        }
    }
    return tags;
}

// Converts the character set itself, so it must be given the reply as received, not text that went
// through FromServer.
TPersonInfo TPersonInfo::FromReply(const QByteArray& reply) {
    const QByteArray body = FromServer(reply);
    TPersonInfo info;
    info.UserID = GetTagValue("UserID", body);
    info.Name = GetTagValue("Name", body);
    info.Gender = GetTagValue("Gender", body);
    info.Company = GetTagValue("Company", body);
    info.PhoneList = GetTagValue("PhoneList", body);
    info.Address = GetTagValue("Address", body);
    info.Points = GetTagValue("Points", body);
    return info;
}

// On false, info is untouched. True says only that a reply arrived; its fields may still be empty.
bool TSessionRequests::GetPersonInfo(const QByteArray& mobile, TPersonInfo& info) {
    QByteArray reply;
    try {
        // The parameter is joined with "&", so the address in the settings has to carry a query
        // already; the payment-order addresses below follow the same rule.
        reply = Get(Address(Setting.URL_PERSONINFO) + "&mobile=" + URLEncode(mobile));
    } catch (const std::exception& failure) {
        ReportFailure(failure, true);
        return false;
    }
    info = TPersonInfo::FromReply(reply);
    return true;
}

// There is no result value: after a failure reply still holds what the caller put in, so a caller
// that needs to notice must clear it first.
void TSessionRequests::PnrWinOperate(const QByteArray& orderId, QByteArray& reply) {
    try {
        reply = Get(Address(Setting.PNRWIN_OPERATE) + "&orderid=" + URLEncode(orderId));
    } catch (const std::exception& failure) {
        ReportFailure(failure, false);
    }
}

void TSessionRequests::PnrWinSetAmount(const QByteArray& orderId, const QByteArray& pnr,
                                       const QByteArray& amount, QByteArray& reply) {
    try {
        // Each value is encoded on its own, so that an "&" or "=" inside one cannot split the
        // query.
        reply = Get(Address(Setting.PNRWIN_OPERATESETAMT) + "&orderid=" + URLEncode(orderId) +
                    "&pnr=" + URLEncode(pnr) + "&amt=" + URLEncode(amount));
    } catch (const std::exception& failure) {
        ReportFailure(failure, false);
    }
}

void TSessionRequests::PnrWinSetRemit(const QByteArray& orderId, const QByteArray& pnr,
                                      const QByteArray& drawResult, const QByteArray& description,
                                      QByteArray& reply) {
    try {
        reply = Get(Address(Setting.PNRWIN_OPERATESETREMIT) + "&orderid=" + URLEncode(orderId) +
                    "&pnr=" + URLEncode(pnr) + "&drawresult=" + URLEncode(drawResult) +
                    "&des=" + URLEncode(description));
    } catch (const std::exception& failure) {
        ReportFailure(failure, false);
    }
}

QByteArray TSessionRequests::VoucherCommandText(int form, const QByteArray& value,
                                                const QByteArray& language) {
    switch (form) {
        case 1:
            return "VOUCHERCMD:ITIN:TN/" + value + ",{system=tipB;language=" + language + ";ET=Y}";
        case 2:
            return "VOUCHERCMD:ITIN:TN/" + value + ",{system=tipB;language=" + language + ";ET=N}";
        case 3:
            return "VOUCHERCMD:OPENPNR:" + value + ",{system=tipB}";
        default:
            return {};
    }
}

void TSessionRequests::VoucherCommand(int form, const QByteArray& value, const QByteArray& language,
                                      QByteArray& reply) {
    const QList<QByteArray> fields = {"cmd=" + URLEncode(VoucherCommandText(form, value, language)),
                                      "version=" + session.ClientVersion};
    try {
        reply = session.Http->PostForm(Address(Setting.URL_CMD_VOUCHERCMD), fields).Body;
    } catch (const THttpReplyTooLarge& failure) {
        // This type derives from std::exception, so its handler has to stand first; otherwise the
        // general one below would take it and the agent would not see the message.
        ReportFailure(failure, true);
    } catch (const std::exception& failure) {
        // Other failures go to the log only, with the network error text in front.
        WriteSessionLog(session.Log, NetworkFailureText() + failure.what());
        session.Http->Disconnect();
    }
}

// Has no handler of its own: exceptions reach the caller, who also decides about the connection.
// The reply is converted from UTF-8 whatever ETERM_CODE_IN says.
void TSessionRequests::UploadIDCard(const TMultipartForm& form, QByteArray& reply) {
    reply = Utf8ToGbk(session.Http->PostMultipart(Address(Setting.URL_UPLOADIDCARD), form).Body);
}
