/*
 * Sets up one phone per test and turns its signals, messages, boxes and log lines into lists that
 * a test can wait on and compare. StartRegistrar brings up the registrar and then calls MakePhone;
 * SignIn, StartPeer and OurAddress read the registrar's domain and so need it first. A test with a
 * registrar of its own calls MakePhone and then SignInTo or Login. The lists grow until a test
 * clears them, so a wait is also met by an event that came earlier.
 */
#pragma once

#include "console/base/Gbk.h"
#include "phone/SIPPhone.h"
#include "phone/SipEngineClient.h"
#include "support/SipPeers.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

// The phone's texts are GBK and the literals in the tests are UTF-8, so an expected text is
// converted before it is compared.
inline QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(QByteArray(utf8));
}

// The SIP phone with its engine in a process of its own against a real registrar (kamailio), a real other
// phone (baresip) and a scripted peer (sipp), all on loopback. Sound goes to and from wave files.
class TSipPhoneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(WriteSilenceWave(dir.filePath("play.wav")));
    }

    // Account 1001 is the seat's and 1002 the peer phone's. A scripted peer has to be started
    // before this call when its port is passed as forwardPort.
    void StartRegistrar(int forwardPort = 0) {
        registrar = std::make_unique<TSipRegistrar>();
        ASSERT_TRUE(registrar->Start({{"1001", "secret"}, {"1002", "peerpw"}}, forwardPort))
            << registrar->Error().toStdString();
        MakePhone();
    }

    void MakePhone() {
        phone = std::make_unique<TSIPPhone>([this] {
            auto made = MakeTestSipEngine(dir.filePath("play.wav"), engineCheckEveryMs);
            // The phone owns the engine client. This borrowed pointer gives tests the process id
            // and the listening port, and it dangles once the phone is reset.
            engine = made.get();
            return made;
        });
        ASSERT_TRUE(phone->Usable);
        phone->WarningBox = [this](const QByteArray& caption, const QByteArray& text) {
            boxes << caption + ": " + text;
        };
        QObject::connect(phone.get(), &TVoipPhone::OnLogined, [this](TVoipPhone*) { events << "Logined"; });
        QObject::connect(phone.get(), &TVoipPhone::OnLogouted, [this](TVoipPhone*) { events << "Logouted"; });
        QObject::connect(
            phone.get(), &TVoipPhone::OnCallIn,
            [this](TVoipPhone*, const QByteArray& id, const QByteArray& name, const QByteArray& number) {
                // The id is stored in the same handler that records the event, so after waiting
                // for "CallIn ..." a test can build "CallInStop " + callId.
                callId = id;
                callerName = name;
                events << "CallIn " + number;
            });
        QObject::connect(phone.get(), &TVoipPhone::OnHangUped,
                         [this](TVoipPhone*, int line) { events << "HangUped " + QByteArray::number(line); });
        QObject::connect(phone.get(), &TVoipPhone::OnDTMFDigit,
                         [this](TVoipPhone*, const QByteArray& d) { events << "Digit " + d; });
        QObject::connect(phone.get(), &TVoipPhone::OnDTMFString,
                         [this](TVoipPhone*, const QByteArray& d) { events << "String " + d; });
        QObject::connect(phone.get(), &TVoipPhone::OnConnected,
                         [this](TVoipPhone*) { events << "Connected"; });
        QObject::connect(phone.get(), &TVoipPhone::OnCallInStop,
                         [this](TVoipPhone*, const QByteArray& id) { events << "CallInStop " + id; });
        QObject::connect(phone.get(), &TVoipPhone::OnMsged,
                         [this](TVoipPhone*, const QByteArray& text) { messages << text; });
        phone->LogLine = [this](const QByteArray& text) { logs << text; };
    }

    void SignIn(const QByteArray& password = "secret") { SignInTo(registrar->Domain(), password); }

    void SignInTo(const QByteArray& domain, const QByteArray& password = "secret") {
        // True means that the request went out, not that the seat is registered; that shows later
        // in Logined.
        ASSERT_TRUE(phone->Login(domain, 5060, "", 0, "Desk", "1001", password, 120))
            << (boxes + logs).join('|').toStdString();
    }

    void SignInAndWait() {
        SignIn();
        ASSERT_TRUE(WaitUntil([this] { return phone->Logined; })) << messages.join('|').toStdString();
    }

    void StartPeer(bool autoAnswer = true) {
        ASSERT_TRUE(peer.Start(registrar->Domain(), "1002", "peerpw", autoAnswer))
            << peer.Error().toStdString();
    }

    bool WaitForEvent(const QByteArray& event) {
        return WaitUntil([&] { return events.contains(event); });
    }

    bool WaitForMessage(const QByteArray& text) {
        return WaitUntil([&] { return messages.contains(text); });
    }

    QByteArray OurAddress() const { return "sip:1001@" + registrar->Domain(); }

    // The phone is null when a test failed before MakePhone. Waiting for the sign-out lets the
    // unregistration finish before the phone goes.
    void TearDown() override {
        if (phone && phone->Logined) {
            phone->Logout();
            WaitUntil([this] { return !phone->Logined; });
        }
        // The handlers write to the lists below, which are declared after the phone and would be
        // destroyed before it, so the phone goes here while they still exist.
        phone.reset();
    }

    QTemporaryDir dir;
    std::unique_ptr<TSipRegistrar> registrar;
    TSipPeerPhone peer;
    std::unique_ptr<TSIPPhone> phone;
    SipEngineClient* engine = nullptr;
    // MakePhone reads this, so a derived fixture changes it before then, for instance in its
    // constructor.
    int engineCheckEveryMs = SipEngineClient::Options().CheckEveryMs;
    QByteArrayList events, messages, boxes, logs;
    QByteArray callId, callerName;
};
