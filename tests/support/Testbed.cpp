#include "support/Testbed.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>

namespace {

// The testbed writes each byte as the character of the same number.
QByteArray Latin1Bytes(const QJsonValue& value) {
    return value.toString().toLatin1();
}

TBytePairs Pairs(const QJsonValue& value) {
    TBytePairs pairs;
    for (const QJsonValue& pair : value.toArray())
        pairs.append({Latin1Bytes(pair.toArray().at(0)), Latin1Bytes(pair.toArray().at(1))});
    return pairs;
}

QByteArray PairValue(const TBytePairs& pairs, const QByteArray& name, Qt::CaseSensitivity cs) {
    for (const auto& [key, value] : pairs)
        if (key.compare(name, cs) == 0) return value;
    return {};
}

bool CopyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        if (!QFile::copy(source, target)) return false;
    }
    return true;
}

}  // namespace

QByteArray TTestbedRequest::Header(const QByteArray& name) const {
    return PairValue(Headers, name, Qt::CaseInsensitive);
}
QByteArray TTestbedRequest::QueryValue(const QByteArray& name) const {
    return PairValue(Query, name, Qt::CaseSensitive);
}
QByteArray TTestbedRequest::FormValue(const QByteArray& name) const {
    return PairValue(Form, name, Qt::CaseSensitive);
}

TTestbed::TTestbed() : TTestbed(TOptions()) {}

TTestbed::TTestbed(const TOptions& options) : options(options) {
    if (this->options.DataFolder.isEmpty()) this->options.DataFolder = QK_SOURCE_DIR "/testbed/demo-data";
    copied = dataDir.isValid() && CopyFolder(this->options.DataFolder, dataDir.path());
}

QString TTestbed::Program() {
    return QK_PEERS_DIR "/qk-testbed";
}

bool TTestbed::Start() {
    if (!copied) {
        error = "cannot copy " + options.DataFolder;
        return false;
    }
    QStringList arguments = {"--data", dataDir.path(),
                             "--log",  dataDir.filePath("requests.jsonl"),
                             "--bind", QString::fromLatin1(options.Bind),
                             "--port", QString::number(options.Port)};
    if (!options.TlsCert.isEmpty())
        arguments << "--tls-cert" << options.TlsCert << "--tls-key" << options.TlsKey;
    QByteArray listening;
    if (!process.StartAndWaitForLine(Program(), arguments, "listening on ", listening)) {
        error = process.Error();
        return false;
    }
    port = listening.toInt();
    return true;
}

void TTestbed::SetReplies(const QJsonArray& replies) {
    QFile file(dataDir.filePath("replies.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QJsonDocument(replies).toJson());
}

void TTestbed::AddReply(const QJsonObject& reply) {
    QFile file(dataDir.filePath("replies.json"));
    QJsonArray replies =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    replies.append(reply);
    SetReplies(replies);
}

QList<TTestbedRequest> TTestbed::Requests() const {
    QList<TTestbedRequest> list;
    QFile file(dataDir.filePath("requests.jsonl"));
    if (!file.open(QIODevice::ReadOnly)) return list;
    while (!file.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        if (o.isEmpty()) continue;
        TTestbedRequest r;
        r.Seq = o["seq"].toInt();
        r.Method = Latin1Bytes(o["method"]);
        r.Target = Latin1Bytes(o["target"]);
        r.Path = Latin1Bytes(o["path"]);
        r.Query = Pairs(o["query"]);
        r.Headers = Pairs(o["headers"]);
        r.Body = Latin1Bytes(o["body"]);
        r.Form = Pairs(o["form"]);
        for (const QJsonValue& value : o["parts"].toArray()) {
            const QJsonObject part = value.toObject();
            r.Parts.append({Latin1Bytes(part["name"]), Latin1Bytes(part["filename"]),
                            Latin1Bytes(part["content_type"]), Latin1Bytes(part["data"])});
        }
        r.RemoteAddr = Latin1Bytes(o["remote_addr"]);
        r.RemotePort = o["remote_port"].toInt();
        r.Tls = o["tls"].toBool();
        r.AuthUser = Latin1Bytes(o["auth_user"]);
        r.AuthOk = o["auth_ok"].toBool();
        list.append(r);
    }
    return list;
}

TTestbedRequest TTestbed::LastRequest() const {
    const QList<TTestbedRequest> list = Requests();
    return list.isEmpty() ? TTestbedRequest() : list.last();
}

QJsonObject ScriptedReply(const QByteArray& route, const QString& body, int status) {
    return {{"route", QString::fromLatin1(route)}, {"body", body}, {"status", status}};
}

QJsonArray ReplyHeaders(std::initializer_list<std::pair<QString, QString>> headers) {
    QJsonArray array;
    for (const auto& [name, value] : headers) array.append(QJsonArray{name, value});
    return array;
}
