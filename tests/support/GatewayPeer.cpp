/*
 * Runs the qk-gateway program and exchanges two files with it in a temporary folder: script.json
 * tells it how to answer, and requests.jsonl is its log of what arrived. Script and ClearScript
 * change the script in memory and rewrite the file, while Requests parses the log afresh on each
 * call, so its result grows as the gateway logs more.
 */
#include "support/GatewayPeer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The gateway's record writes each byte as the character of the same number.
QByteArray RecordBytes(const QJsonValue& value) {
    return value.toString().toLatin1();
}

}  // namespace

QByteArray TGatewayRecord::Value(const QByteArray& name) const {
    // The first field of that name wins when a name is repeated; an absent field and an empty one
    // both give an empty result.
    for (const auto& [key, value] : Fields)
        if (key == name) return value;
    return {};
}

TGatewayPeer::TGatewayPeer(const QByteArray& checkKey) : checkKey(checkKey) {}

QString TGatewayPeer::Program() {
    return QK_PEERS_DIR "/qk-gateway";
}

bool TGatewayPeer::Start() {
    if (!dir.isValid()) {
        error = "no temporary folder";
        return false;
    }
    // The file must exist before the launch, since its path is passed on the command line.
    WriteScript();
    QByteArray listening;
    if (!process.StartAndWaitForLine(
            Program(),
            {"--check-key", QString::fromLatin1(checkKey), "--log", dir.filePath("requests.jsonl"),
             "--script", dir.filePath("script.json")},
            "listening on ", listening)) {
        error = process.Error();
        return false;
    }
    port = listening.trimmed().toInt();
    return true;
}

void TGatewayPeer::Script(const QByteArray& type, const QJsonObject& answer) {
    // Replaces the earlier answer for this type and keeps those of other types.
    script[QString::fromLatin1(type)] = answer;
    WriteScript();
}

void TGatewayPeer::ClearScript() {
    script = {};
    WriteScript();
}

void TGatewayPeer::WriteScript() const {
    QFile file(dir.filePath("script.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QJsonDocument(script).toJson());
}

QList<TGatewayRecord> TGatewayPeer::Requests() const {
    QList<TGatewayRecord> records;
    QFile file(dir.filePath("requests.jsonl"));
    if (!file.open(QIODevice::ReadOnly)) return records;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A log that ends with a line feed leaves an empty last piece after the split.
        if (line.trimmed().isEmpty()) continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        TGatewayRecord record;
        record.Type = RecordBytes(entry["type"]);
        record.Frame = RecordBytes(entry["frame"]);
        record.Body = RecordBytes(entry["body"]);
        for (const QJsonValue& pair : entry["fields"].toArray())
            record.Fields.append({RecordBytes(pair.toArray().at(0)), RecordBytes(pair.toArray().at(1))});
        record.FrameOk = entry["frameOk"].toBool();
        record.CheckOk = entry["checkOk"].toBool();
        record.Problem = RecordBytes(entry["problem"]);
        records.append(record);
    }
    return records;
}

TGatewayRecord TGatewayPeer::LastRequest() const {
    const QList<TGatewayRecord> records = Requests();
    return records.isEmpty() ? TGatewayRecord() : records.last();
}
