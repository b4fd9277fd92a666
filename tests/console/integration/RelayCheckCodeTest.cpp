/*
 * Follows a relayed command whose reply asks for a check code: the session fetches the picture,
 * hands its file to the prompt, posts the code and takes the answer to that post as the command's
 * reply. A scripted prompt replaces the window, so tests can choose the code, look at the picture
 * or act during the wait. The failure tests separate two endings: a picture that cannot be shown
 * leaves the caller's reply untouched, while a failed code post leaves the check-code request as
 * the reply.
 */
#include "console/integration/RelayFixture.h"

#include "console/session/CheckCodePrompt.h"
#include "support/TestCertificates.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <functional>

namespace {

constexpr char kMemberRoute[] = "qkair/index.php?ctl=client&act=memberinfo";
constexpr char kCheckCodeRoute[] = "qkair/index.php?ctl=client&act=checkcode";
// The route above with a leading slash: scripted replies name routes without it, recorded requests
// carry it.
constexpr char kCheckCodeTarget[] = "/qkair/index.php?ctl=client&act=checkcode";
// The 42 goes back as pid with the code, and checkcode.png is fetched under /qkair/.
constexpr char kNeedCode[] = "NEEDCODE:42:checkcode.png\r\n";
constexpr char kDemoCode[] = "7K3P";  // the code of the demo picture, as the testbed's scenario wants it

// Stands in for the check-code window: records the picture it was given and answers with a set code.
// Like the window, it cannot show a file that holds no picture.
class TScriptedPrompt : public ICheckCodePrompt {
public:
    // Records the file name and bytes before deciding, so a test can inspect them even when the
    // answer is false. An unreadable or empty file gives false and leaves code as it was.
    bool AskCheckCode(const QString& pictureFile, QByteArray& code) override {
        QFile file(pictureFile);
        const QByteArray picture = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        Files.append(pictureFile);
        Pictures.append(picture);
        // Runs before the picture is judged, so it also happens for a picture that is then turned
        // down.
        if (During) During();
        if (picture.isEmpty()) return false;
        code = Code;
        return true;
    }

    QByteArray Code;
    std::function<void()> During;
    // Files and Pictures grow together, one entry for each call, so equal indexes belong to the
    // same call.
    QStringList Files;
    QList<QByteArray> Pictures;
};

// Gives empty bytes when the demo file cannot be read, so a test that compares with it should also
// know that it is not empty.
QByteArray DemoPicture() {
    QFile file(QK_SOURCE_DIR "/testbed/demo-data/checkcode.png");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<TTestbedRequest> RequestsTo(const TTestbed& testbed, const QByteArray& target) {
    QList<TTestbedRequest> found;
    // Compares the whole target including the query, so the leading slash and the act must both
    // match.
    for (const TTestbedRequest& request : testbed.Requests())
        if (request.Target == target) found.append(request);
    return found;
}

class CheckCodeTest : public RelayFixture {
protected:
    void SetUp() override {
        // Has to come first, as it creates the session that gets the prompt. A test that makes a
        // new session must set the prompt again.
        RelayFixture::SetUp();
        session->CheckCodePrompt = &prompt;
        prompt.Code = kDemoCode;
    }

    // The member lookup answered with a check-code request, then whatever follows.
    void AskForCode(const QString& needCode = kNeedCode, const QJsonArray& more = {}) {
        QJsonArray replies = {ScriptedReply(kMemberRoute, needCode)};
        for (const QJsonValue& reply : more) replies.append(reply);
        // Without extra replies the picture and the code post are answered by the testbed's own
        // scenario, which accepts kDemoCode.
        testbed.SetReplies(replies);
    }

    TScriptedPrompt prompt;
};

}  // namespace

// Expects exactly three requests in this order: the command, the picture, the code.
TEST_F(CheckCodeTest, CodeTypedForThePictureAnswersTheCommand) {
    AskForCode();
    EXPECT_EQ(Relay("ID:1001", 6), Gbk("验证码正确，指令已执行。"));

    const QList<TTestbedRequest> requests = testbed.Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].FormValue("cmd"), "ID:1001");
    EXPECT_EQ(requests[1].Method, "GET");
    EXPECT_EQ(requests[1].Target, "/qkair/checkcode.png");
    // The picture is fetched without the relay's credentials; the code post carries them again.
    EXPECT_EQ(requests[1].Header("Authorization"), "");
    EXPECT_EQ(requests[2].Method, "POST");
    EXPECT_EQ(requests[2].Target, kCheckCodeTarget);
    // The code travels as an ordinary command text, so its colon is encoded: checkcode:7K3P
    // becomes checkcode%3A7K3P.
    EXPECT_EQ(requests[2].Body, "cmd=checkcode%3A7K3P&pid=42");
    EXPECT_TRUE(requests[2].AuthOk);
    EXPECT_NE(requests[2].RemotePort, requests[0].RemotePort);

    ASSERT_EQ(prompt.Files.size(), 1);
    const QFileInfo picture(prompt.Files[0]);
    EXPECT_EQ(picture.absolutePath(), QFileInfo(folder.File("temp")).absoluteFilePath());
    // The name is 14 digits with .bmp even though a PNG was fetched; the content is stored
    // unchanged, as the next check shows.
    EXPECT_TRUE(QRegularExpression("^\\d{14}\\.bmp$").match(picture.fileName()).hasMatch());
    EXPECT_EQ(prompt.Pictures[0], DemoPicture());
    // Keeps the comparison above from passing on two empty values.
    EXPECT_FALSE(DemoPicture().isEmpty());
}

TEST_F(CheckCodeTest, EmptyCodeGoesOutAsFourZerosAndASecondRequestIsTheReply) {
    prompt.Code = "";
    AskForCode();
    // The scenario asks again for a wrong code; there is no second exchange.
    EXPECT_EQ(Relay("ID:1001", 6), "NEEDCODE:42:checkcode.png");
    EXPECT_EQ(testbed.LastRequest().Body, "cmd=checkcode%3A0000&pid=42");
    EXPECT_EQ(prompt.Files.size(), 1);
    EXPECT_EQ(testbed.Requests().size(), 3);
}

TEST_F(CheckCodeTest, CodeFollowsTheCharacterSetOfCommands) {
    // The prompt gives the code in GBK, and it is converted on the way out just as a command would
    // be.
    Setting.ETERM_CODE_OUT = "UTF-8";
    prompt.Code = Gbk("验证");
    AskForCode();
    Relay("ID:1001", 6);
    EXPECT_EQ(testbed.LastRequest().FormValue("cmd"), QByteArray("checkcode:验证"));
}

// The picture is tried ten times. The prompt is still called once, with a file that exists but
// holds nothing, and its refusal ends the relay before a code is posted.
TEST_F(CheckCodeTest, PictureThatCannotBeShownEndsTheRelayWithoutReply) {
    AskForCode("NEEDCODE:42:missing.png");
    EXPECT_EQ(Relay("ID:1001", 6), "previous");
    EXPECT_EQ(RequestsTo(testbed, "/qkair/missing.png").size(), 10);
    EXPECT_TRUE(RequestsTo(testbed, kCheckCodeTarget).isEmpty());
    ASSERT_EQ(prompt.Files.size(), 1);
    EXPECT_TRUE(QFile::exists(prompt.Files[0]));
    EXPECT_EQ(console.ItemCount(), 0);
}

TEST_F(CheckCodeTest, PictureArrivingOnALaterAttemptIsShown) {
    QJsonObject missing = ScriptedReply("qkair/checkcode.png", "", 503);
    // Three failures and then the testbed's own picture, which makes four requests in all.
    missing["times"] = 3;
    AskForCode(kNeedCode, {missing});
    EXPECT_EQ(Relay("ID:1001", 6), Gbk("验证码正确，指令已执行。"));
    EXPECT_EQ(RequestsTo(testbed, "/qkair/checkcode.png").size(), 4);
    EXPECT_EQ(prompt.Pictures.value(0), DemoPicture());
}

TEST_F(CheckCodeTest, FailedCodePostKeepsTheRequestAsTheReply) {
    AskForCode(kNeedCode, {ScriptedReply(kCheckCodeRoute, "", 500)});
    // The failed post is reported on the console, yet the reply is the first answer complete with
    // its line end.
    EXPECT_EQ(Relay("ID:1001", 6), kNeedCode);
    EXPECT_TRUE(
        console.Text().contains(Gbk("数据读取时间过长，错误信息:HTTP/1.1 500 Internal Server Error)")));
}

TEST_F(CheckCodeTest, PicturePathFromTheReplyStaysAPathUnderQkair) {
    struct Case {
        QString needCode;
        QByteArray target;  // empty: nothing fetched
    };
    // A path ends at the line break, and characters that would change its meaning are escaped: "a
    // b#c.png" becomes a%20b%23c.png, and a colon becomes %3A, so a full address is just a path
    // under /qkair/. Escapes already there are kept, while the lone percent sign in 100% becomes
    // %25. Dot segments are refused, also when written as %2E or with backslashes, and so is a
    // tab. Dots after the question mark are allowed.
    const Case cases[] = {
        {"NEEDCODE:7:img/42.bmp", "/qkair/img/42.bmp"},
        {"NEEDCODE:7:img/a b#c.png\r\nNEXT LINE", "/qkair/img/a%20b%23c.png"},
        {"NEEDCODE:42:getcode.php?pid=42&t=1", "/qkair/getcode.php?pid=42&t=1"},
        {"NEEDCODE:42:get%20code.php?name=a%2Fb&x=?", "/qkair/get%20code.php?name=a%2Fb&x=?"},
        {"NEEDCODE:42:img/100%.png?a=b#c", "/qkair/img/100%25.png?a=b%23c"},
        {"NEEDCODE:7:http://other.example/x.png", "/qkair/http%3A//other.example/x.png"},
        {"NEEDCODE:7:../index.php?ctl=client&act=logout", ""},
        {"NEEDCODE:7:img/./x.png", ""},
        {"NEEDCODE:7:%2E%2E/index.php", ""},
        {"NEEDCODE:7:img/..%2F..%2Fx.png", ""},
        {"NEEDCODE:7:img\\..\\x.png", ""},
        {"NEEDCODE:7:x.png?back=../y", "/qkair/x.png?back=../y"},
        {"NEEDCODE:7:img/\t42.bmp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needCode.toStdString());
        AskForCode(c.needCode);
        // The testbed keeps the requests of earlier cases, so each case looks at those added since
        // this count.
        const qsizetype before = testbed.Requests().size();
        EXPECT_EQ(Relay("ID:1001", 6), "previous");
        const QList<TTestbedRequest> requests = testbed.Requests().mid(before);
        if (c.target.isEmpty()) {
            // The one request is the command itself.
            EXPECT_EQ(requests.size(), 1);
        } else {
            // A picture that fails is asked for again, so there may be more than two requests; the
            // first one after the command shows the path.
            ASSERT_GE(requests.size(), 2);
            EXPECT_EQ(requests[1].Target, c.target);
        }
    }
    EXPECT_TRUE(LogText().contains("check-code picture path refused"));
}

// The answer to the code holds a segment line and a record locator, which for kind 4 means the
// booking is stored. The clearing shows that the step after the reply works on this answer and not
// on the check-code request.
TEST_F(CheckCodeTest, BookingStepsFollowTheAnswerToTheCode) {
    testbed.SetReplies(
        {ScriptedReply("qkair/index.php?ctl=client&act=ss", kNeedCode),
         ScriptedReply(kCheckCodeRoute, " CA1501 Y   SA15MAR  PEKSHA DK2   0800 1010\r\nJX8K2P -")});
    Relay("@", 4);
    EXPECT_TRUE(PnrCleared());
}

TEST_F(CheckCodeTest, WithoutPromptTheRequestIsTheReply) {
    session->CheckCodePrompt = nullptr;
    AskForCode();
    EXPECT_EQ(Relay("ID:1001", 6), kNeedCode);
    EXPECT_EQ(testbed.Requests().size(), 1);
}

TEST_F(CheckCodeTest, SessionStaysBusyThroughTheWaitAndRunsDeferredWorkAfterwards) {
    AskForCode();
    bool deferredRan = false;
    bool busyInside = false;
    QByteArray secondReply = "untouched";
    prompt.During = [&] {
        busyInside = session->IsBusy();
        // Refused because the session is busy: its reply stays untouched, and the total of three
        // requests shows that nothing was sent for it.
        session->RelayCommand("ID:2002", 6, 1, secondReply);
        session->RunWhenIdle([&] { deferredRan = true; });
    };
    EXPECT_FALSE(session->IsBusy());
    EXPECT_EQ(Relay("ID:1001", 6), Gbk("验证码正确，指令已执行。"));
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(secondReply, "untouched");
    EXPECT_EQ(testbed.Requests().size(), 3);
    EXPECT_FALSE(session->IsBusy());
    // Deferred work waits for the event loop, after the caller is done with the reply.
    EXPECT_FALSE(deferredRan);
    QCoreApplication::processEvents();
    EXPECT_TRUE(deferredRan);

    // With no relay under way the work runs inside the call, without waiting for the event loop.
    bool ranAtOnce = false;
    session->RunWhenIdle([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

TEST_F(CheckCodeTest, PictureComesOverTheSessionsTls) {
    constexpr int kTlsPort = 8443;
    TTestCertificates certificates;
    ASSERT_TRUE(certificates.MakeCa()) << certificates.Error().toStdString();
    // The session speaks TLS on port 8443 only, so the server takes 8443 on a loopback address of its own.
    std::unique_ptr<TTestbed> tls;
    for (int attempt = 0; attempt < 10 && !tls; ++attempt) {
        auto* random = QRandomGenerator::global();
        const QByteArray address = "127." + QByteArray::number(random->bounded(10, 250)) + "." +
                                   QByteArray::number(random->bounded(0, 256)) + "." +
                                   QByteArray::number(random->bounded(1, 255));
        // The certificate has to name the address, so a new one is made for each address tried.
        ASSERT_TRUE(certificates.MakeServer("server", {"localhost"}, {QString::fromLatin1(address)}));
        TTestbed::TOptions options;
        options.Bind = address;
        options.Port = kTlsPort;
        options.TlsCert = certificates.CertFile("server");
        options.TlsKey = certificates.KeyFile("server");
        tls = std::make_unique<TTestbed>(options);
        // A server that did not start is dropped, which lets the loop try another address.
        if (!tls->Start()) tls.reset();
    }
    ASSERT_TRUE(tls) << "no loopback address with a free port 8443";
    // Set before the session is created, so that it accepts the certificates made here.
    Setting.TLS_CA_FILE = certificates.CaFile().toLocal8Bit();
    session = NewSession(tls->Bind(), kTlsPort);
    session->CheckCodePrompt = &prompt;
    tls->SetReplies({ScriptedReply(kMemberRoute, kNeedCode)});

    EXPECT_EQ(Relay("ID:1001", 6), Gbk("验证码正确，指令已执行。"));
    const QList<TTestbedRequest> requests = tls->Requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].Target, "/qkair/checkcode.png");
    EXPECT_TRUE(requests[1].Tls);
    EXPECT_EQ(prompt.Pictures.value(0), DemoPicture());
    // Ends the session while its server still exists; the server is local to this test and would
    // otherwise go first.
    session.reset();
}

// The customer fields are cleared although the retrieval ends without a reply, so they cannot slip
// into the next booking.
TEST_F(CheckCodeTest, RetrievalForgetsTheCustomerEvenWhenThePictureFails) {
    testbed.SetReplies({ScriptedReply("qkair/index.php?ctl=client&act=rt", "NEEDCODE:42:missing.png")});
    session->MemberId = "1001";
    session->CompanyId = "C9";
    session->DeliveryAddress = "ADDR";
    session->BzNote = "NOTE";
    EXPECT_EQ(Relay("RT:HX9Y2", 7), "previous");
    EXPECT_TRUE(session->MemberId.isEmpty());
    EXPECT_TRUE(session->CompanyId.isEmpty());
    EXPECT_TRUE(session->DeliveryAddress.isEmpty());
    EXPECT_TRUE(session->BzNote.isEmpty());

    // The next booking sends no ID or BZ line of the previous customer.
    testbed.SetReplies({});
    // Kind 12 adds a line for each customer field that is set, so leftover values would show in
    // this text.
    Relay("@", 12);
    const QByteArray sent = testbed.LastRequest().FormValue("cmd");
    EXPECT_FALSE(sent.contains("ID:")) << sent.toStdString();
    EXPECT_FALSE(sent.contains("BZ:")) << sent.toStdString();
}

// The picture is fetched on a connection of its own (the relay's request closed its connection when the
// reply was complete); a server silent there is given up after the read time-out, and the next attempt
// brings the picture.
TEST_F(CheckCodeTest, SilentPictureRequestIsGivenUp) {
    Setting.HTTP_READ_TIMEOUT = 1;
    // Made anew so that it works with the shorter time-out; the prompt has to be set again on it.
    session = NewSession();
    session->CheckCodePrompt = &prompt;
    QJsonObject stalled = ScriptedReply("qkair/checkcode.png", "late");
    // Longer than the read time-out set above, and given for one request, so the second attempt
    // gets the demo picture.
    stalled["delay_ms"] = 2500;
    stalled["times"] = 1;
    AskForCode(kNeedCode, {stalled});
    EXPECT_EQ(Relay("ID:1001", 6), Gbk("验证码正确，指令已执行。"));
    const QList<TTestbedRequest> pictures = RequestsTo(testbed, "/qkair/checkcode.png");
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_NE(pictures[0].RemotePort, testbed.Requests()[0].RemotePort);
    EXPECT_NE(pictures[1].RemotePort, pictures[0].RemotePort);
    EXPECT_EQ(prompt.Pictures.value(0), DemoPicture());
}
