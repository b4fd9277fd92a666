/*
 * Answers a relay reply that asks for the code of a picture. Answer splits the reply, PicturePath
 * checks and encodes the path, DownloadFile fetches the picture into the temp folder, the prompt
 * takes the code, and PostRelayForm sends it with the pid of the request. The path comes from the
 * reply, so it is checked before a file is written or an address fetched. A reply without such a
 * request passes through unchanged.
 */
#include "console/session/CheckCodeExchange.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/session/CheckCodePrompt.h"
#include "console/session/HttpClient.h"
#include "console/session/RelayPost.h"
#include "console/session/SessionState.h"
#include "console/settings/GlobalSetting.h"

#include <QDir>
#include <QFile>

namespace {

// The first group is the pid, digits only, which goes back with the code; the second is the raw
// path, which PicturePath cuts at the line end.
constexpr char kNeedCodePattern[] = R"re(NEEDCODE:(\d+):(.*))re";
constexpr int kDownloadAttempts = 10;
constexpr char kEmptyCode[] = "0000";

bool IsUnreserved(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Two hex digits must follow: "%41" stays as it is, but a cut-off "%4" at the end is no escape and
// becomes "%254".
bool IsEscape(const QByteArray& text, qsizetype at) {
    return at + 2 < text.size() && HexDigitValue(text[at + 1]) >= 0 && HexDigitValue(text[at + 2]) >= 0;
}

void AppendEncoded(QByteArray& out, unsigned char c) {
    static const char hex[] = "0123456789ABCDEF";
    out.append('%');
    out.append(hex[c >> 4]);
    out.append(hex[c & 15]);
}

// A path segment that is, or after unescaping holds, a "." or ".." step would leave the folder.
bool StepsOut(const QByteArray& segment) {
    // Unescaped first, with the backslash taken as a separator: "..%5Cx" becomes "../x" and is
    // refused, while "a..b" is a plain name.
    QByteArray plain = PercentDecode(segment);
    plain.replace('\\', '/');
    for (const QByteArray& piece : plain.split('/'))
        if (piece == "." || piece == "..") return true;
    return false;
}

}  // namespace

bool TCheckCodeExchange::PicturePath(const QByteArray& text, QByteArray& path) {
    qsizetype end = 0;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const QByteArray raw = text.left(end);
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
    }
    const qsizetype question = raw.indexOf('?');
    const QByteArray pathPart = question < 0 ? raw : raw.left(question);
    for (const QByteArray& segment : pathPart.split('/'))
        if (StepsOut(segment)) return false;

    // The server's own query and escapes stay as they are; every other byte is encoded.
    QByteArray encoded;
    // "?", "=" and "&" are kept only from the first "?" on: "a b=1?x=1" becomes "a%20b%3D1?x=1".
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        const bool inQuery = question >= 0 && i >= question;
        if (IsUnreserved(c) || c == '/' || ((c == '?' || c == '=' || c == '&') && inQuery) ||
            (c == '%' && IsEscape(raw, i)))
            encoded.append(raw[i]);
        else
            AppendEncoded(encoded, c);
    }
    path = encoded;
    return true;
}

QString TCheckCodeExchange::PictureFileName(const QDateTime& time) {
    return "temp/" + time.toString("yyyyMMddHHmmss") + ".bmp";
}

bool TCheckCodeExchange::DownloadFile(const QByteArray& address, const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    QByteArray body;
    try {
        // On a connection of its own, closed when the picture is complete.
        body = session.Http->Get(address, THttpConnection::CloseWhenDone).Body;
    } catch (const THttpReplyTooLarge& failure) {
        // Fetching it again would bring the same: the attempts end here.
        const QByteArray text = Utf8ToGbk("错误:") + failure.what();
        session.ShowSystemMessage(text);
        if (session.Log) session.Log->WriteLine(text);
        session.Http->Disconnect();
        tooLarge = true;
        return false;
    } catch (const std::exception&) {
        session.Http->Disconnect();
        return false;
    }
    // A short write, as on a full disk, counts as a failed attempt; an empty body counts as
    // success.
    return file.write(body) == body.size();
}

bool TCheckCodeExchange::Answer(QByteArray& reply) {
    QList<QByteArray> groups(2);
    if (!RegexGroups(kNeedCodePattern, reply, groups)) return true;
    ICheckCodePrompt* prompt = session.CheckCodePrompt;
    if (!prompt) return true;

    QByteArray path;
    if (!PicturePath(groups[1], path)) {
        if (session.Log)
            session.Log->WriteLine(
                "check-code picture path refused: it holds control bytes or leaves the folder");
        return false;
    }
    if (!QDir(EnsureClientSubfolder("temp")).exists()) return false;
    // Named once, outside the loop, so that each attempt overwrites the same file.
    const QString fileName = ClientPath(PictureFileName(QDateTime::currentDateTime()));
    const QByteArray address = session.BaseUrl() + "qkair/" + path;
    // A failed attempt is repeated at once. When none succeeds the prompt is still asked: it
    // returns false for a picture it cannot load, and that ends the exchange.
    for (int attempt = 0; attempt < kDownloadAttempts && !tooLarge; ++attempt)
        if (DownloadFile(address, fileName)) break;

    QByteArray code;
    if (!prompt->AskCheckCode(fileName, code)) return false;
    // A confirmation or time-out without text still sends a code, so the post is made either way.
    if (code.isEmpty()) code = kEmptyCode;
    const QList<QByteArray> fields = {"cmd=" + EncodeRelayCommand("checkcode:" + code), "pid=" + groups[0]};
    PostRelayForm(session, session.BaseUrl() + Setting.URL_CMD_CHECKCODE, fields, reply);
    return true;
}
