/*
 * Sends payment requests to a gateway over TCP and collects the replies. The Request methods build
 * a request from the order fields and pass it to Send, which checks it, logs it without passwords,
 * frames it and hands it to Exchange. Exchange opens a new connection, writes the frame, then
 * reads a four-byte length and that many bytes, all under one deadline. RequestPolicy fills the
 * order fields that the other requests read, so it comes before them; it also turns its reply into
 * readable text, while the others return theirs raw.
 */
#include "console/payment/ChinaPNR.h"

#include "console/base/Cipher.h"
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/payment/GatewayReply.h"
#include "console/payment/GatewayRequest.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

constexpr int kLengthFieldSize = 4;
constexpr int kReadChunk = 100;

QByteArray Present(const QByteArray& secret) {
    return secret.isEmpty() ? "empty" : "given";
}

// The bytes of a read up to its first zero byte.
QByteArray UpToZero(const QByteArray& chunk) {
    const qsizetype zero = chunk.indexOf('\0');
    return zero < 0 ? chunk : chunk.left(zero);
}

enum class TRead { Data, Closed, TimedOut };

// Up to max bytes that have arrived, waiting for some until the deadline.
TRead ReadSome(QTcpSocket& socket, qint64 max, const QDeadlineTimer& deadline, QByteArray& chunk) {
    // Buffered bytes are checked before the connection state, so data that arrived before the
    // gateway closed is still delivered.
    while (socket.bytesAvailable() == 0) {
        if (socket.state() != QAbstractSocket::ConnectedState) return TRead::Closed;
        if (deadline.hasExpired()) return TRead::TimedOut;
        // The floor of 1 ms keeps the timeout positive, since Qt takes -1 as waiting without
        // limit. A false result does not end the read by itself: bytes may be there all the same,
        // and if not, the state and the deadline decide or the loop waits again.
        if (!socket.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))) &&
            socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState) return TRead::Closed;
            if (deadline.hasExpired()) return TRead::TimedOut;
        }
    }
    chunk = socket.read(max);
    return TRead::Data;
}

}  // namespace

TChinaPNR::TChinaPNR(const QByteArray& host, const QByteArray& port) : host(host), port(port) {}

void TChinaPNR::SetServer(const QByteArray& host, const QByteArray& port) {
    this->host = host;
    this->port = port;
}

bool TChinaPNR::RequestPolicy(const QByteArray& guid, const QByteArray& airline, const QByteArray& pnr,
                              const QByteArray& faceValue, const QByteArray& agentPct, const QByteArray& user,
                              const QByteArray& b2bPassword, QByteArray& reply) {
    // Stored before sending, so even a policy request that fails replaces the current order.
    Guid = guid, Airlines = airline, PnrNo = pnr, UserName = user, B2bPassword = b2bPassword;
    FaceValue = faceValue;
    QByteArray raw;
    if (!Send(TGatewayRequest::Policy(pnr, airline, faceValue, agentPct, user, b2bPassword), {}, raw))
        return false;
    QByteArray parseError;
    // reply is set only when the parse succeeds; a parse failure goes through Fail, so Error()
    // covers it too.
    if (!ParseReply(raw, reply, parseError)) return Fail(parseError);
    return true;
}

bool TChinaPNR::RequestPay(const QByteArray& payType, const QByteArray& account, const QByteArray& password,
                           QByteArray& reply) {
    return Send(
        TGatewayRequest::Pay(PnrNo, Airlines, UserName, B2bPassword, payType, account, MD5HexUpper(password)),
        ", payment password " + Present(password), reply);
}

bool TChinaPNR::RequestDraw(QByteArray& reply) {
    return Send(TGatewayRequest::Draw(PnrNo, Airlines, UserName, B2bPassword), {}, reply);
}

bool TChinaPNR::RequestQuery(const QByteArray& agentPct, const QByteArray& payType, const QByteArray& account,
                             const QByteArray& password, const QByteArray& returnUrl,
                             const QByteArray& airlineInfo, QByteArray& reply) {
    return Send(TGatewayRequest::Query(PnrNo, Guid, Airlines, FaceValue, agentPct, UserName, B2bPassword,
                                       payType, account, MD5HexUpper(password), returnUrl, airlineInfo),
                ", payment password " + Present(password), reply);
}

bool TChinaPNR::Ready() {
    if (CheckKey.isEmpty())
        return Fail(Utf8ToGbk("未配置支付网关校验密钥([PAY] CHINAPAY_CHECKKEY)，支付请求没有发送。"));
    if (host.trimmed().isEmpty())
        return Fail(Utf8ToGbk("未设置支付网关地址(PNRWIN_HOST)，支付请求没有发送。"));
    return true;
}

bool TChinaPNR::Send(const TGatewayRequest& request, const QByteArray& passwordNote, QByteArray& reply) {
    error.clear();
    const QByteArray type(1, request.Type());
    if (!Ready()) return false;
    const QByteArray refused = request.RefusedField();
    if (!refused.isEmpty())
        return Fail(Utf8ToGbk("支付请求的 ") + refused +
                    Utf8ToGbk(" 含有不允许的字符(& 回车 换行 或空字符)，请求没有发送。"));
    WriteLog("payment gateway: request " + type + " for PNR " + PnrNo + " (airline " + Airlines + ", user " +
             UserName + ", B2B password " + Present(B2bPassword) + passwordNote + ") to " + host + ":" +
             port);
    return Exchange(TGatewayRequest::Frame(request.Body(CheckKey)), reply);
}

bool TChinaPNR::Exchange(const QByteArray& frame, QByteArray& reply) {
    // Exchange is public and can run without Send, so it clears the old error itself.
    error.clear();
    bool portOk = false;
    const uint portNumber = port.trimmed().toUInt(&portOk);
    // The range must be checked before the cast to quint16 below, which would turn 65536 into 0.
    if (!portOk || portNumber == 0 || portNumber > 65535) return Fail(Utf8ToGbk("支付网关端口无效：") + port);

    // One budget covers the whole exchange: with the default 30000 ms, a connect that takes 10000
    // ms leaves 20000 ms for sending and reading.
    const QDeadlineTimer deadline(TimeoutMs);
    QTcpSocket socket;
    auto remaining = [&] { return static_cast<int>(qMax<qint64>(1, deadline.remainingTime())); };
    // The connection is dropped on every way out of here.
    struct TAbort {
        QTcpSocket& s;
        // abortAtEnd is declared after socket and so is destroyed first, while the socket still
        // exists.
        ~TAbort() { s.abort(); }
    } abortAtEnd{socket};

    socket.connectToHost(QString::fromLatin1(host.trimmed()), static_cast<quint16>(portNumber));
    if (!socket.waitForConnected(remaining()))
        return Fail(Utf8ToGbk("无法连接支付网关 ") + host + ":" + port + " (" +
                    socket.errorString().toUtf8() + ")");
    socket.write(frame);
    // write may only queue the frame, and no event loop runs here to send it, so the loop pushes
    // it out.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining()))
            return Fail(Utf8ToGbk("发送到支付网关失败 (") + socket.errorString().toUtf8() + ")");

    QByteArray lengthField, chunk;
    while (lengthField.size() < kLengthFieldSize) {
        // Asks only for the missing bytes, so no byte of the body ends up in the length field.
        const TRead got = ReadSome(socket, kLengthFieldSize - lengthField.size(), deadline, chunk);
        if (got == TRead::TimedOut) return Fail(Utf8ToGbk("支付网关应答超时。"));
        if (got == TRead::Closed)
            return Fail(lengthField.isEmpty() ? Utf8ToGbk("支付网关没有应答。")
                                              : Utf8ToGbk("支付网关的应答不完整。"));
        lengthField += chunk;
    }
    const QByteArray trimmed = lengthField.trimmed();
    bool lengthOk = !trimmed.isEmpty();
    // Padding is allowed but signs are not: "12  " gives 12, while "-12 " is refused although
    // toInt would accept it. Four digits cap the length at 9999, so toInt cannot overflow.
    for (char c : trimmed) lengthOk = lengthOk && c >= '0' && c <= '9';
    if (!lengthOk) return Fail(Utf8ToGbk("支付网关的应答长度无效。"));
    const int length = trimmed.toInt();
    if (length == 0) return Fail(Utf8ToGbk("支付网关的应答为空。"));

    QByteArray body;
    qint64 arrived = 0;
    while (arrived < length) {
        const TRead got = ReadSome(socket, qMin<qint64>(kReadChunk, length - arrived), deadline, chunk);
        if (got == TRead::TimedOut) return Fail(Utf8ToGbk("支付网关应答超时。"));
        if (got == TRead::Closed)
            return Fail(Utf8ToGbk("支付网关的应答不完整(") + QByteArray::number(arrived) + "/" +
                        QByteArray::number(length) + ")");
        // Counts the bytes received, not those kept. UpToZero may shorten a chunk, and counting
        // the shorter size would leave the loop waiting for bytes that have already come.
        arrived += chunk.size();
        body += UpToZero(chunk);
    }
    // Possible even with a positive length, when no chunk had anything before its first zero byte.
    if (body.isEmpty()) return Fail(Utf8ToGbk("支付网关的应答为空。"));
    reply = body;
    return true;
}

// Being static, it puts a failure only in the caller's error argument and logs nothing;
// RequestPolicy hands that text to Fail.
bool TChinaPNR::ParseReply(const QByteArray& raw, QByteArray& text, QByteArray& error) {
    return TGatewayReply::Parse(raw, text, error);
}

bool TChinaPNR::ParseDrawReply(const QByteArray& raw, QByteArray& text, QByteArray& error) {
    return TGatewayReply::ParseDraw(raw, text, error);
}

bool TChinaPNR::Fail(const QByteArray& message) {
    error = message;
    WriteLog("payment gateway: " + message);
    return false;
}

void TChinaPNR::WriteLog(const QByteArray& text) const {
    if (Log) Log->WriteLine(text);
}
