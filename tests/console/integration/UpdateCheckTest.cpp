#include "console/integration/SessionFixture.h"
#include "console/session/UpdateChecker.h"
#include "support/Chatbed.h"

#include <QJsonObject>

namespace {

constexpr char kInfoRoute[] = "qkair/update/upgrade.inf";

// The update check against the testbed: what it tells, in Chinese, naming the address it asked.
class UpdateCheckTest : public SessionFixture {
protected:
    // Checks the address; the reason of a failure, or "up to date <version>".
    QString Check(const QString& address) {
        TUpdateChecker checker;
        QString outcome;
        QObject::connect(&checker, &TUpdateChecker::CheckFailed, [&](const QString& why) { outcome = why; });
        QObject::connect(&checker, &TUpdateChecker::UpToDate,
                         [&](const QByteArray& version) { outcome = "up to date " + version; });
        QObject::connect(&checker, &TUpdateChecker::NewerVersionAvailable,
                         [&](const QByteArray& version) { outcome = "newer " + version; });
        checker.SetInfoFileUrl(QUrl(address));
        checker.Check();
        EXPECT_TRUE(WaitUntil([&] { return !outcome.isEmpty(); }));
        return outcome;
    }
    QString Address(int port) const {
        return QStringLiteral("http://localhost:%1/%2").arg(port).arg(QLatin1String(kInfoRoute));
    }
};

}  // namespace

TEST_F(UpdateCheckTest, FailuresAreToldInChineseWithTheAddress) {
    const QString address = Address(testbed.Port());
    EXPECT_EQ(Check(address), "up to date 1.0.1.33");  // the demo agency names this build

    testbed.AddReply(ScriptedReply(kInfoRoute, "Version=", 200));
    EXPECT_EQ(Check(address), QString::fromUtf8("更新信息中没有版本号（%1）").arg(address));

    testbed.SetReplies({ScriptedReply(kInfoRoute, "gone", 404)});
    EXPECT_EQ(Check(address), QString::fromUtf8("更新服务器答复 404 Not Found（%1）").arg(address));

    const QString closed = Address(FreeLoopbackPort());
    const QString refused = Check(closed);
    EXPECT_TRUE(refused.startsWith(QString::fromUtf8("无法连接更新服务器（%1）：").arg(closed)))
        << refused.toStdString();
}
