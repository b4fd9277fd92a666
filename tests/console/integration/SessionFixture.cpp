/*
 * Loads the settings, starts the testbed and then opens the log that the sessions made here share,
 * along with one recording console.
 */
#include "console/integration/SessionFixture.h"

void SessionFixture::SetUp() {
    LoadSettings("QKClient.ini");
    ASSERT_TRUE(testbed.Start()) << testbed.Error().toStdString();
    log = std::make_unique<TLog>(folder.File("session.log"));
}

std::unique_ptr<TQKClientCmd> SessionFixture::NewSession(const QByteArray& host, int port) {
    // A negative port means the testbed's own, which is asked for once SetUp has started it.
    return std::make_unique<TQKClientCmd>(host, port < 0 ? testbed.Port() : port, &console, log.get(),
                                          kClientVersion);
}

std::unique_ptr<TQKClientCmd> SessionFixture::SignedInSession() {
    auto session = NewSession();
    QByteArray message;
    EXPECT_TRUE(session->Login("demo", "demo", message)) << message.toStdString();
    return session;
}
