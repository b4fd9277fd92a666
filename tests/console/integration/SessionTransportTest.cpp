#include "console/integration/SessionFixture.h"

#include "console/session/HttpClient.h"
#include "support/Microsocks.h"
#include "support/PeerProcess.h"
#include "support/TestCertificates.h"
#include "support/Tinyproxy.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <memory>

namespace {

constexpr int kTlsPort = 8443;
constexpr char kProxyUser[] = "agent";
constexpr char kProxyPassword[] = "proxy-pw";
// Proxies connect onward from their own loopback addresses, so the testbed can tell who connected.
constexpr char kTinyproxyOutgoing[] = "127.0.0.3";
constexpr char kMicrosocksOutgoing[] = "127.0.0.4";

QByteArray RandomLoopbackAddress() {
    auto* random = QRandomGenerator::global();
    return "127." + QByteArray::number(random->bounded(10, 250)) + "." +
           QByteArray::number(random->bounded(0, 256)) + "." + QByteArray::number(random->bounded(1, 255));
}

// The session speaks TLS on port 8443 only, so each TLS testbed takes 8443 on an address of its own.
std::unique_ptr<TTestbed> StartTlsTestbed(TTestCertificates& certificates, const QString& certName,
                                          const QStringList& dnsNames, bool ipInCertificate) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QByteArray address = RandomLoopbackAddress();
        const QStringList ips = ipInCertificate ? QStringList{QString::fromLatin1(address)} : QStringList{};
        if (!certificates.MakeServer(certName, dnsNames, ips)) {
            ADD_FAILURE() << certificates.Error().toStdString();
            return nullptr;
        }
        TTestbed::TOptions options;
        options.Bind = address;
        options.Port = kTlsPort;
        options.TlsCert = certificates.CertFile(certName);
        options.TlsKey = certificates.KeyFile(certName);
        auto testbed = std::make_unique<TTestbed>(options);
        if (testbed->Start()) return testbed;
    }
    ADD_FAILURE() << "no loopback address with a free port 8443";
    return nullptr;
}

class TransportTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_TRUE(certificates.MakeCa()) << certificates.Error().toStdString();
    }

    void UseProxy(int type, int port, const QByteArray& password = kProxyPassword) {
        Setting.PROXY_TYPE = type;
        Setting.PROXY_SERVER = "127.0.0.1";
        Setting.PROXY_PORT = port;
        Setting.PROXY_USERNAME = kProxyUser;
        Setting.PROXY_PASSWORD.Value = password;
    }

    bool SignIn(const QByteArray& host, int port, QByteArray& message) {
        auto session = NewSession(host, port);
        return session->Login("demo", "demo", message);
    }

    TTestCertificates certificates;
};

}  // namespace

TEST_F(TransportTest, SchemeFollowsThePort) {
    EXPECT_EQ(NewSession("localhost", 443)->BaseUrl(), "https://localhost:443/");
    EXPECT_EQ(NewSession("localhost", 8443)->BaseUrl(), "https://localhost:8443/");
    EXPECT_EQ(NewSession("localhost", 8080)->BaseUrl(), "http://localhost:8080/");
}

TEST_F(TransportTest, TlsPeersAreVerified) {
    struct Case {
        const char* name;
        QStringList dnsNames;
        bool ipInCertificate;
        QByteArray caFile;  // "ca": the test CA
        bool signsIn;
    };
    const Case cases[] = {
        {"certificate for the server", {"localhost"}, true, "ca", true},
        {"certificate for another host", {"other.example"}, false, "ca", false},
        {"certificate from an unknown CA", {"localhost"}, true, "", false},
        {"CA file missing", {"localhost"}, true, "/nonexistent/ca.pem", false},
    };
    const QByteArray failureText = Gbk("错误:网络请求失败，请检查与服务器之间网络。");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tls = StartTlsTestbed(certificates, "server", c.dnsNames, c.ipInCertificate);
        ASSERT_TRUE(tls);
        Setting.TLS_CA_FILE = c.caFile == "ca" ? certificates.CaFile().toLocal8Bit() : c.caFile;
        auto session = NewSession(tls->Bind(), kTlsPort);
        QByteArray message;
        EXPECT_EQ(session->Login("demo", "demo", message), c.signsIn) << message.toStdString();
        if (c.signsIn) {
            ASSERT_EQ(tls->Requests().size(), 1);
            EXPECT_TRUE(tls->LastRequest().Tls);
            EXPECT_EQ(tls->LastRequest().Body,
                      QByteArray("username=demo&password=fe01ce2a7fbac8fafaed7c982a04e229&version=") +
                          kClientVersion);
        } else {
            EXPECT_EQ(message, failureText);
            EXPECT_TRUE(tls->Requests().isEmpty());
            EXPECT_TRUE(LogText().contains(failureText)) << GbkToUtf8(LogText()).toStdString();
        }
    }
}

TEST_F(TransportTest, SignsInThroughEachProxyKindOverHttpAndHttps) {
    TTinyproxy tinyproxy(kProxyUser, kProxyPassword, kTinyproxyOutgoing);
    ASSERT_TRUE(tinyproxy.Start()) << tinyproxy.Error().toStdString();
    TMicrosocks microsocks(kProxyUser, kProxyPassword, kMicrosocksOutgoing);
    ASSERT_TRUE(microsocks.Start()) << microsocks.Error().toStdString();
    ASSERT_TRUE(certificates.MakeServer("server", {"localhost"}, {"127.0.0.1"}));
    auto tls = StartTlsTestbed(certificates, "server", {"localhost"}, true);
    ASSERT_TRUE(tls);
    Setting.TLS_CA_FILE = certificates.CaFile().toLocal8Bit();

    struct Case {
        const char* name;
        int type;
        int proxyPort;
        bool overTls;
        QByteArray arrivesFrom;
    };
    const Case cases[] = {
        {"HTTP proxy, http", 1, tinyproxy.Port(), false, kTinyproxyOutgoing},
        {"HTTP proxy, https", 1, tinyproxy.Port(), true, kTinyproxyOutgoing},
        {"SOCKS5, http", 2, microsocks.Port(), false, kMicrosocksOutgoing},
        {"SOCKS5, https", 2, microsocks.Port(), true, kMicrosocksOutgoing},
        {"direct, http", 0, 0, false, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseProxy(c.type, c.proxyPort);
        TTestbed& server = c.overTls ? *tls : testbed;
        QByteArray message;
        EXPECT_TRUE(
            SignIn(c.overTls ? server.Bind() : "localhost", c.overTls ? kTlsPort : server.Port(), message))
            << message.toStdString();
        const TTestbedRequest login = server.LastRequest();
        EXPECT_EQ(login.RemoteAddr, c.arrivesFrom);
        EXPECT_EQ(login.Target, "/qkair/index.php?ctl=client&act=login");
        EXPECT_EQ(login.Body, QByteArray("username=demo&password=fe01ce2a7fbac8fafaed7c982a04e229&version=") +
                                  kClientVersion);
        EXPECT_EQ(login.Header("Accept-Encoding"), "deflate");
        EXPECT_EQ(login.Header("Proxy-Authorization"), "");
        if (c.type == 1 && !c.overTls) {
            EXPECT_TRUE(login.Header("Via").contains("tinyproxy"));
        }
    }
}

TEST_F(TransportTest, WrongProxyPasswordIsAFailure) {
    TTinyproxy tinyproxy(kProxyUser, kProxyPassword, kTinyproxyOutgoing);
    ASSERT_TRUE(tinyproxy.Start()) << tinyproxy.Error().toStdString();
    TMicrosocks microsocks(kProxyUser, kProxyPassword, kMicrosocksOutgoing);
    ASSERT_TRUE(microsocks.Start()) << microsocks.Error().toStdString();
    for (const auto& [type, port] : {std::pair{1, tinyproxy.Port()}, std::pair{2, microsocks.Port()}}) {
        SCOPED_TRACE(type);
        UseProxy(type, port, "wrong");
        QByteArray message;
        EXPECT_FALSE(SignIn("localhost", testbed.Port(), message));
        EXPECT_TRUE(testbed.Requests().isEmpty());
    }
    EXPECT_FALSE(LogText().contains("wrong"));
}

TEST_F(TransportTest, RedirectsAreFollowedWithinLimits) {
    const QByteArray base = "http://localhost:" + QByteArray::number(testbed.Port());
    QJsonObject toLanding = ScriptedReply("start", "", 302);
    toLanding["headers"] = ReplyHeaders({{"Location", "/landing"}});
    QJsonObject toFtp = ScriptedReply("ftp", "", 302);
    toFtp["headers"] = ReplyHeaders({{"Location", "ftp://localhost/file"}});
    QJsonObject loop = ScriptedReply("loop", "", 302);
    loop["headers"] = ReplyHeaders({{"Location", "/loop"}});
    testbed.SetReplies({toLanding, toFtp, loop, ScriptedReply("landing", "arrived")});

    THttpClientOptions options;
    options.HostName = "localhost";
    options.Port = testbed.Port();
    options.Address = "127.0.0.1";
    THttpClient http(options);
    EXPECT_EQ(http.Get(base + "/start").Body, "arrived");
    EXPECT_THROW(http.Get(base + "/ftp"), THttpError);
    const int before = testbed.Requests().size();
    EXPECT_THROW(http.Get(base + "/loop"), THttpError);
    EXPECT_EQ(testbed.Requests().size() - before, 11);
}

TEST_F(TransportTest, BasicAuthenticationStaysWithItsHost) {
    QJsonObject sameHost = ScriptedReply("same", "", 302);
    sameHost["headers"] = ReplyHeaders({{"Location", "/landing"}});
    QJsonObject otherHost = ScriptedReply("other", "", 302);
    otherHost["headers"] =
        ReplyHeaders({{"Location", "http://127.0.0.1:" + QString::number(testbed.Port()) + "/landing"}});
    testbed.SetReplies({sameHost, otherHost, ScriptedReply("landing", "arrived")});

    THttpClientOptions options;
    options.HostName = "localhost";
    options.Port = testbed.Port();
    options.Address = "127.0.0.1";
    THttpClient http(options);
    const THttpCredentials credentials{"relay", "relay-demo"};
    const QByteArray base = "http://localhost:" + QByteArray::number(testbed.Port());

    EXPECT_EQ(http.PostForm(base + "/same", {"cmd=AV"}, &credentials).Body, "arrived");
    QList<TTestbedRequest> requests = testbed.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].AuthOk);
    EXPECT_TRUE(requests[1].AuthOk);

    // Another host is never reached: the redirect is refused.
    EXPECT_THROW(http.PostForm(base + "/other", {"cmd=AV"}, &credentials), THttpError);
    requests = testbed.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[2].AuthOk);

    // The credentials belong to their request only.
    http.Get(base + "/landing");
    EXPECT_EQ(testbed.LastRequest().Header("Authorization"), "");
}

TEST_F(TransportTest, RelayRoutesNeedTheRelayCredentials) {
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=av", "AV reply")});
    THttpClientOptions options;
    options.HostName = "localhost";
    options.Port = testbed.Port();
    options.Address = "127.0.0.1";
    THttpClient http(options);
    const QByteArray relay =
        "http://localhost:" + QByteArray::number(testbed.Port()) + "/qkair/index.php?ctl=client&act=av";

    const THttpCredentials good{"relay", "relay-demo"};
    EXPECT_EQ(http.PostForm(relay, {"cmd=AV%3APEKSHA", "pg=1"}, &good).Body, "AV reply");
    EXPECT_EQ(testbed.LastRequest().FormValue("cmd"), "AV:PEKSHA");
    EXPECT_EQ(testbed.LastRequest().Header("Authorization"), "Basic cmVsYXk6cmVsYXktZGVtbw==");

    const THttpCredentials bad{"relay", "guess"};
    for (const THttpCredentials* credentials : {&bad, static_cast<const THttpCredentials*>(nullptr)}) {
        try {
            http.PostForm(relay, {"cmd=AV"}, credentials);
            ADD_FAILURE() << "accepted";
        } catch (const THttpError& failure) {
            EXPECT_STREQ(failure.what(), "HTTP/1.1 401 Unauthorized");
        }
    }
}

// The server never needs a redirect to another host or port, nor from https to http: such a redirect would
// carry the login form (user and password digest) elsewhere, or in the clear.
TEST_F(TransportTest, RedirectsLeavingTheServerAreRefused) {
    TTestbed other;
    ASSERT_TRUE(other.Start()) << other.Error().toStdString();
    const QByteArray here = "http://localhost:" + QByteArray::number(testbed.Port());
    const QByteArray elsewhere = QByteArray::number(other.Port());
    const struct {
        const char* location;
        bool followed;
    } cases[] = {
        {"/landing", true},
        {"http://LOCALHOST:{here}/landing", true},
        {"http://127.0.0.1:{here}/landing", false},  // another host name, though the same machine
        {"http://localhost:{other}/landing", false},
        {"//localhost:{other}/landing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        QByteArray location = c.location;
        location.replace("{here}", QByteArray::number(testbed.Port())).replace("{other}", elsewhere);
        QJsonObject login = ScriptedReply(kLoginRoute, "", 307);
        login["headers"] = ReplyHeaders({{"Location", QString::fromLatin1(location)}});
        login["times"] = 1;
        testbed.SetReplies({login, ScriptedReply("landing", "<login value=\"true\" msg=\"\"/>")});
        other.SetReplies({ScriptedReply("landing", "<login value=\"true\" msg=\"\"/>")});
        const qsizetype before = testbed.Requests().size();
        QByteArray message;
        EXPECT_EQ(NewSession()->Login("demo", "demo", message), c.followed);
        EXPECT_EQ(testbed.Requests().size() - before, c.followed ? 2 : 1);
        if (c.followed) EXPECT_EQ(testbed.LastRequest().FormValue("username"), "demo");
    }
    EXPECT_TRUE(other.Requests().isEmpty());
    EXPECT_TRUE(LogText().contains("Redirect to another server refused: http://127.0.0.1:"));
}

TEST_F(TransportTest, RedirectFromHttpsToHttpIsRefused) {
    auto tls = StartTlsTestbed(certificates, "server", {"localhost"}, true);
    ASSERT_TRUE(tls);
    Setting.TLS_CA_FILE = certificates.CaFile().toLocal8Bit();
    QJsonObject login = ScriptedReply(kLoginRoute, "", 308);
    login["headers"] =
        ReplyHeaders({{"Location", QString::fromLatin1("http://" + tls->Bind() + ":8443/landing")}});
    tls->SetReplies({login});
    QByteArray message;
    EXPECT_FALSE(NewSession(tls->Bind(), kTlsPort)->Login("demo", "demo", message));
    EXPECT_EQ(tls->Requests().size(), 1);
    EXPECT_TRUE(LogText().contains("Redirect to another server refused: http://"));
}
