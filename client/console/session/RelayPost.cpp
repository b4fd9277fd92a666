/*
 * Percent-encodes relay commands, converting GBK to UTF-8 first when the outgoing setting names
 * it, and posts relay forms, turning a failed request into a message and false.
 */
#include "console/session/RelayPost.h"

#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "console/base/Regex.h"
#include "console/base/TextUtil.h"
#include "console/session/HttpClient.h"
#include "console/session/SessionState.h"
#include "console/settings/GlobalSetting.h"

#include <exception>

namespace {

// The hyphen is optional and case ignored: "utf8" and "UTF-8" both match.
constexpr char kUtf8Pattern[] = "(?i)UTF-?8";

}  // namespace

QByteArray EncodeRelayCommand(const QByteArray& text) {
    return URLEncode(RegexTest(kUtf8Pattern, Setting.ETERM_CODE_OUT) ? GbkToUtf8(text) : text);
}

// On failure reply keeps its earlier content, so callers start with it empty.
bool PostRelayForm(TSessionState& session, const QByteArray& address, const QList<QByteArray>& fields,
                   QByteArray& reply) {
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
        if (session.Log) session.Log->WriteLine(text);
        // CloseWhenDone acts only on a complete reply; a failed request may leave its connection
        // open.
        session.Http->Disconnect();
        return false;
    }
}
