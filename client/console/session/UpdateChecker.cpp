/*
 * Fetches the update information file in the background and reports the outcome as a signal. Check
 * starts the request and returns at once; when the network manager has finished, Finished reads
 * the version, compares it with this build's and emits one of the three signals. The address, and
 * the CA file if one is used, must be set before Check.
 */
#include "console/session/UpdateChecker.h"

#include "console/settings/ClientVersion.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>

TUpdateChecker::TUpdateChecker(QObject* parent) : QObject(parent), network(new QNetworkAccessManager(this)) {
    connect(network, &QNetworkAccessManager::finished, this, &TUpdateChecker::Finished);
}

void TUpdateChecker::Check() {
    // Without a usable address no request starts and no signal follows, so callers must not wait
    // for one.
    if (!infoFileUrl.isValid() || infoFileUrl.host().isEmpty()) return;
    QNetworkRequest request(infoFileUrl);
    // In milliseconds. A stalled transfer is aborted by Qt and reaches Finished as an error.
    request.setTransferTimeout(30000);
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!caFile.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // The file's certificates are added to the default ones and do not replace them.
        auto certificates = tls.caCertificates();
        certificates += QSslCertificate::fromPath(QString::fromLocal8Bit(caFile));
        tls.setCaCertificates(certificates);
        request.setSslConfiguration(tls);
    }
    network->get(request);
}

void TUpdateChecker::Finished(QNetworkReply* reply) {
    // The reply is deleted only once control is back in the event loop, so it can be used to the
    // end of this method.
    reply->deleteLater();
    const QString address = reply->url().toString();
    if (reply->error() != QNetworkReply::NoError) {
        // A status exists only if a server answered; without one the failure lay in the connection
        // and Qt's error text is shown.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            emit CheckFailed(
                QString::fromUtf8("更新服务器答复 %1 %2（%3）")
                    .arg(status.toInt())
                    .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(), address));
        else
            emit CheckFailed(
                QString::fromUtf8("无法连接更新服务器（%1）：%2").arg(address, reply->errorString()));
        return;
    }
    // Reads at most 64 KB, so a version line beyond that is not found.
    const QByteArray version = VersionFromInfoFile(reply->read(64 * 1024));
    if (version.isEmpty()) {
        emit CheckFailed(QString::fromUtf8("更新信息中没有版本号（%1）").arg(address));
        return;
    }
    if (CompareVersions(version, kClientVersion) > 0)
        emit NewerVersionAvailable(version);
    else
        emit UpToDate(version);
}

QByteArray TUpdateChecker::VersionFromInfoFile(const QByteArray& content) {
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.left(eq).trimmed().compare("Version", Qt::CaseInsensitive) != 0) continue;
        const QByteArray value = line.mid(eq + 1).trimmed();
        bool plausible = !value.isEmpty();
        for (char c : value) plausible = plausible && ((c >= '0' && c <= '9') || c == '.');
        return plausible ? value : QByteArray();
    }
    return {};
}

int TUpdateChecker::CompareVersions(const QByteArray& a, const QByteArray& b) {
    const auto left = a.split('.');
    const auto right = b.split('.');
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const long long l = i < left.size() ? left[i].toLongLong() : 0;
        const long long r = i < right.size() ? right[i].toLongLong() : 0;
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}
