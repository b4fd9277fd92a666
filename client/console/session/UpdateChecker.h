#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Reads the server's update information file and tells when it names a newer version than this build.
// It only reads: nothing is downloaded or run. The file is ini text with a key "Version" (any section).
class TUpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit TUpdateChecker(QObject* parent = nullptr);

    void SetInfoFileUrl(const QUrl& url) { infoFileUrl = url; }
    QUrl InfoFileUrl() const { return infoFileUrl; }
    void SetCaFile(const QByteArray& path) { caFile = path; }
    void Check();

    // Compares dotted version numbers field by field; missing fields count as 0.
    static int CompareVersions(const QByteArray& a, const QByteArray& b);
    static QByteArray VersionFromInfoFile(const QByteArray& content);

signals:
    void NewerVersionAvailable(const QByteArray& version);
    // The server names this build's version or an older one.
    void UpToDate(const QByteArray& version);
    void CheckFailed(const QString& reason);

private:
    void Finished(QNetworkReply* reply);

    QNetworkAccessManager* network;
    QUrl infoFileUrl;
    QByteArray caFile;
};
