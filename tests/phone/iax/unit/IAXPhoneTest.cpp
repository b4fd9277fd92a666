/*
 * Drives a TIAXPhone against TFakeIax, a fake of the IAX client library, and checks both sides of
 * it: the library calls the phone makes and the signals and ring callbacks its owner gets. The
 * fixture turns signals and ring callbacks into lines of text in one list, events, so a single
 * comparison covers content and order. A test raises library events on the fake, calls Deliver to
 * carry them over to the main thread, and then looks at events, the phone's fields and
 * fake.Calls(). Tests about calls go through SignIn first, which empties events so that what
 * follows stands alone.
 */
#include "console/base/Gbk.h"
#include "console/base/Log.h"
#include "phone/IAXPhone.h"
#include "phone/iax/control/FakeIax.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

// The phone hands out its status texts in GBK while the literals here are UTF-8, so an expected
// text is converted before it is compared.
QByteArray Gbk(const char* utf8) {
    return Utf8ToGbk(QByteArray(utf8));
}

// The returned function keeps the bare pointer, so the log has to outlive the phone that writes
// through it.
std::function<void(const QByteArray&)> LogTo(TLog* log) {
    return [log](const QByteArray& text) { log->WriteLine(text); };
}

// A file that cannot be opened reads as empty, so a log that was never created counts as a log
// without lines.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a test its own fake, log and phone, with the phone already loaded and bound but not logged
// in. Login starts the library, SignIn also brings the registration reply.
class IAXPhoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(logDir.isValid());
        log = std::make_unique<TLog>(logDir.filePath("phone.log"));
        phone = std::make_unique<TIAXPhone>(LogTo(log.get()), QStringList{QK_IAX_ALL_DIR});
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // phone that could not load its library.
        ASSERT_TRUE(phone->Usable) << phone->LoadError().constData();
        Bind(*phone);
    }

    // Ties the phone's signals and ring callbacks to events. The connections have no context
    // object, so they last until the phone is destroyed or a test disconnects them.
    void Bind(TIAXPhone& p) {
        QObject::connect(&p, &TVoipPhone::OnLogined, [this](TVoipPhone* s) { Event(s, "Logined"); });
        QObject::connect(&p, &TVoipPhone::OnLogouted, [this](TVoipPhone* s) { Event(s, "Logouted"); });
        QObject::connect(
            &p, &TVoipPhone::OnCallIn,
            [this](TVoipPhone* s, const QByteArray& id, const QByteArray& name, const QByteArray& number) {
                // The brackets make an empty call id visible: a call without one gives "CallIn []
                // Li Lei 13900001111".
                Event(s, "CallIn [" + id + "] " + name + " " + number);
            });
        QObject::connect(&p, &TVoipPhone::OnHangUped, [this](TVoipPhone* s, int line) {
            Event(s, "HangUped " + QByteArray::number(line));
        });
        QObject::connect(&p, &TVoipPhone::OnCallInStop, [this](TVoipPhone* s, const QByteArray& id) {
            Event(s, "CallInStop [" + id + "]");
        });
        QObject::connect(&p, &TVoipPhone::OnConnected, [this](TVoipPhone* s) { Event(s, "Connected"); });
        QObject::connect(&p, &TVoipPhone::OnMsged,
                         [this](TVoipPhone* s, const QByteArray& text) { Event(s, "Msg " + text); });
        // Ringing goes through plain function members and not through signals. Recording it in the
        // same list lets a test check its place among the signals, such as RingStop after
        // Connected.
        p.PlayRing = [this](const QString& file) { events << "Ring " + file.toUtf8(); };
        p.StopRing = [this] { events << "RingStop"; };
    }

    // Records what a signal brought and checks who sent it and on which thread. The two ring
    // callbacks write to events directly and skip these checks.
    void Event(TVoipPhone* sender, const QByteArray& text) {
        EXPECT_EQ(sender, phone.get());
        // Every event reaches the phone's owner on the main thread, never on the library's.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        events << text;
    }

    bool Login() { return phone->Login("pbx.example", 4569, "", 0, "Agent", "8001", "secret", 180); }

    // Login alone only starts the registration. The phone counts as signed in once the reply for
    // the id that iaxc_register returned, 42 here, has been handled on the main thread.
    void SignIn() {
        fake.SetResult("iaxc_register", 42);
        ASSERT_TRUE(Login());
        ASSERT_TRUE(fake.RaiseRegistration(42, kIaxcRegistrationReplyAck));
        Deliver();
        ASSERT_TRUE(phone->Logined);
        // Drops the sign-in's own "Logined" and status text, so later comparisons start from an
        // empty list.
        events.clear();
    }

    // Lets the library hand over what was raised, then runs what it posted to the main thread.
    void Deliver() {
        // The wait has to come first: sendPostedEvents runs just what is queued at that moment,
        // and an event the library's thread has not posted yet would be left behind.
        ASSERT_TRUE(fake.WaitDelivered());
        QCoreApplication::sendPostedEvents();
    }

    // Takes the number of calls noted earlier and gives the calls made since, so the calls of a
    // login or sign-in need not be listed again.
    QByteArrayList CallsSince(int from) const { return fake.Calls().mid(from); }

    // Members are destroyed in reverse order, so the phone goes first, while the log it writes to
    // and the fake library it calls still exist. Keep fake and log declared before phone.
    TFakeIax fake{QK_IAX_ALL_DIR};
    QTemporaryDir logDir;
    std::unique_ptr<TLog> log;
    std::unique_ptr<TIAXPhone> phone;
    // What the phone reported, in the order it arrived. Tests clear it between steps.
    QByteArrayList events;
};

TEST(IAXPhoneLoad, UsableWithTheRequiredEntriesAndTheLogSaysWhatIsMissing) {
    // One folder with a variant of the library, whether the phone can work with it, and the text
    // the log must then hold. The usable variants must leave the log empty, so their text is not
    // looked at.
    struct Case {
        const char* folder;
        bool usable;
        const char* missing;
    };
    const Case cases[] = {
        {QK_IAX_ALL_DIR, true, ""},
        {QK_IAX_REQUIRED_DIR, true, ""},
        {QK_IAX_LACKING_DIR, false, "lacks iaxc_call"},
        {QK_IAX_NONE_DIR, false, "libiaxclient.so not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        QTemporaryDir dir;
        TLog log(dir.filePath("phone.log"));
        TIAXPhone phone(LogTo(&log), {c.folder});
        EXPECT_EQ(phone.Usable, c.usable);
        EXPECT_FALSE(phone.Logined);
        EXPECT_EQ(phone.CurrentLine, 0);
        EXPECT_TRUE(phone.RemoteNumber.isEmpty() && phone.CallId.isEmpty() && phone.DTMFBuffer.isEmpty());
        // The lines have to be in the file before it is read back.
        log.Flush();
        const QByteArray logText = ReadFile(dir.filePath("phone.log"));
        if (c.usable) {
            EXPECT_TRUE(logText.isEmpty());
            // Checks both directions: the pointer is set with the full library and null with the
            // one that has just the required entries. The folder is wrapped in a QByteArray so
            // that the texts are compared and not two pointers.
            EXPECT_EQ(phone.Library().iaxc_set_speex_settings != nullptr,
                      QByteArray(c.folder) == QK_IAX_ALL_DIR)
                << "an entry the phone does not need is bound when the library has it";
            continue;
        }
        EXPECT_TRUE(logText.contains(c.missing)) << logText.constData();
        // An unusable phone is still a phone: every operation is safe and does nothing.
        EXPECT_FALSE(phone.Login("pbx", 4569, "", 0, "A", "1", "p", 60));
        EXPECT_FALSE(phone.Dial("800"));
        phone.HangUp();
        phone.Answer();
        phone.Reject();
        phone.Transfer("900");
        phone.SendDTMF("1");
        phone.SetCodec("GSM");
        // Logout reports success because there is nothing to sign out of, while Login and Dial
        // report that they did not happen.
        EXPECT_TRUE(phone.Logout());
        EXPECT_EQ(phone.GetSpeakerVolume(), 0);
    }
}

TEST_F(IAXPhoneTest, LoginCallsTheLibraryInOrderAndChoosesTheHandsetDevices) {
    // Four devices that differ in name, abilities and id. Ids 5 and 7 both have "usb phone" in
    // their names, in different letter case, and both can play sound, but just 5 can record.
    fake.AddDevice("Built-in Audio", kIaxcAudioDevInput | kIaxcAudioDevOutput | kIaxcAudioDevDefaultInput, 1);
    fake.AddDevice("USB Phone Handset", kIaxcAudioDevInput | kIaxcAudioDevOutput | kIaxcAudioDevRing, 5);
    // 0x40 lies above the six capability bits, so it must be gone from the stored Capabilities
    // further down.
    fake.AddDevice("second usb phone", kIaxcAudioDevOutput | 0x40, 7);
    fake.AddDevice("Line In", kIaxcAudioDevInput, 9);
    fake.SetResult("iaxc_register", 42);

    ASSERT_TRUE(Login());
    // The whole sequence is compared, because order matters: the event callback is in place before
    // iaxc_register, so the reply to the registration has somewhere to go.
    EXPECT_EQ(fake.Calls(), QByteArrayList({
                                "iaxc_initialize(1, 1)",
                                "iaxc_audio_devices_get()",
                                "iaxc_audio_devices_set(5, 7, 7)",
                                "iaxc_set_silence_threshold(-90.0)",
                                "iaxc_set_audio_output(0)",
                                "iaxc_mic_boost_set(1)",
                                "iaxc_set_formats(0x402, 0x40e)",
                                "iaxc_start_processing_thread()",
                                "iaxc_set_event_callback(callback)",
                                "iaxc_register(8001, secret, pbx.example)",
                            }));
    EXPECT_EQ(phone->RegistrationId, 42);
    EXPECT_EQ(phone->InputDeviceId, 5);
    EXPECT_EQ(phone->OutputDeviceId, 7);
    // Device 5 is the one with the ring bit and is kept here, while the third argument of
    // iaxc_audio_devices_set above is 7, the same as the output device.
    EXPECT_EQ(phone->RingDeviceId, 5);
    ASSERT_EQ(phone->AudioDevices.size(), 4);
    // Kept from the last element backwards, with the six capability bits only.
    EXPECT_EQ(phone->AudioDevices[0].Name, "Line In");
    EXPECT_EQ(phone->AudioDevices[1].Name, "second usb phone");
    EXPECT_EQ(phone->AudioDevices[1].Capabilities, kIaxcAudioDevOutput);
    EXPECT_EQ(phone->AudioDevices[3].DeviceId, 1);
    // The list is reversed, so index 3 is the device added first. Its input, output and default
    // input flags are 1 + 2 + 8 = 11.
    EXPECT_EQ(phone->AudioDevices[3].Capabilities, 11);
    EXPECT_EQ(phone->Host, "pbx.example");
    EXPECT_EQ(phone->DisplayName, "Agent");
    EXPECT_EQ(phone->Number, "8001");
    // Login returned true, yet the phone is not signed in: no registration reply has been raised.
    EXPECT_FALSE(phone->Logined);
    EXPECT_TRUE(fake.Running());
    // The password stays out of the log.
    log->Flush();
    EXPECT_FALSE(ReadFile(logDir.filePath("phone.log")).contains("secret"));
}

TEST_F(IAXPhoneTest, WithoutAHandsetTheDefaultDevicesAreUsed) {
    fake.AddDevice("Built-in Audio", kIaxcAudioDevInput | kIaxcAudioDevOutput, 1);
    ASSERT_TRUE(Login());
    // Device 1 can record and play, but its name does not mark it as a handset, so it is not
    // picked and 0 is passed for all three roles.
    EXPECT_TRUE(fake.Calls().contains("iaxc_audio_devices_set(0, 0, 0)"));
    EXPECT_EQ(phone->InputDeviceId, 0);
    EXPECT_EQ(phone->OutputDeviceId, 0);
}

TEST_F(IAXPhoneTest, AFailedStartEndsLoginWithFalseAndTheNextLoginStartsAfresh) {
    // First stage: initialization fails, so nothing was started and not even iaxc_shutdown may
    // follow.
    fake.SetResult("iaxc_initialize", -1);
    EXPECT_FALSE(Login());
    EXPECT_EQ(fake.Calls(), QByteArrayList{"iaxc_initialize(1, 1)"});

    fake.SetResult("iaxc_initialize", 0);
    // Second stage: the library is initialized but its thread does not start. It has to be shut
    // down without a call to stop the thread.
    fake.SetResult("iaxc_start_processing_thread", -1);
    const int before = fake.Calls().size();
    EXPECT_FALSE(Login());
    const QByteArrayList calls = CallsSince(before);
    // The settings calls in between are covered by the login test, so just the last two calls are
    // compared.
    EXPECT_EQ(calls.mid(calls.size() - 2),
              QByteArrayList({"iaxc_start_processing_thread()", "iaxc_shutdown()"}));
    EXPECT_FALSE(fake.Initialized());

    fake.SetResult("iaxc_start_processing_thread", 0);
    EXPECT_TRUE(Login());
    EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
    // A start that fails is told through the return value alone, with no status message. The third
    // login adds nothing either until a reply comes.
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(IAXPhoneTest, ASecondLoginShutsTheLibraryDownFirst) {
    ASSERT_TRUE(Login());
    const int before = fake.Calls().size();
    ASSERT_TRUE(Login());
    const QByteArrayList calls = CallsSince(before);
    ASSERT_GE(calls.size(), 3);
    // The first login never got its reply, so there is no iaxc_unregister before the shutdown. The
    // thread is stopped before the library is shut down and initialized again.
    EXPECT_EQ(calls.mid(0, 3),
              QByteArrayList({"iaxc_stop_processing_thread()", "iaxc_shutdown()", "iaxc_initialize(1, 1)"}));
    EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
    EXPECT_TRUE(fake.Running());
}

TEST_F(IAXPhoneTest, RegistrationAcceptedSignsTheSeatInOnce) {
    fake.SetResult("iaxc_register", 42);
    ASSERT_TRUE(Login());
    ASSERT_TRUE(fake.RaiseRegistration(42, kIaxcRegistrationReplyAck));
    ASSERT_TRUE(fake.RaiseRegistration(42, kIaxcRegistrationReplyAck));  // the library's renewal
    ASSERT_TRUE(fake.RaiseRegistration(42, 99));                         // not a reply the phone knows
    Deliver();
    EXPECT_TRUE(phone->Logined);
    // Three replies went in, but just the first one shows: the second finds the seat signed in
    // already, and the unknown reply 99 is ignored without a message.
    EXPECT_EQ(events, QByteArrayList({"Logined", "Msg " + Gbk("登录成功")}));
}

TEST_F(IAXPhoneTest, RegistrationRejectedOrTimedOutShutsTheLibraryDown) {
    struct Case {
        int reply;
        const char* status;
    };
    // Both rounds use the same phone, so the second one also shows that a login works again after
    // a rejected registration.
    for (const Case& c :
         {Case{kIaxcRegistrationReplyReject, "登录错误"}, Case{kIaxcRegistrationReplyTimeout, "登录超时"}}) {
        SCOPED_TRACE(c.reply);
        events.clear();
        ASSERT_TRUE(Login());
        const int before = fake.Calls().size();
        // No result was set for iaxc_register in this test, so the reply is raised for id 1 and
        // not for 42 as in SignIn.
        ASSERT_TRUE(fake.RaiseRegistration(1, c.reply));
        Deliver();
        // Signed out already: no unregistration, no sign-out event, but the library is shut down from the
        // main thread.
        EXPECT_EQ(CallsSince(before), QByteArrayList({"iaxc_stop_processing_thread()", "iaxc_shutdown()"}));
        EXPECT_EQ(events, QByteArrayList{"Msg " + Gbk(c.status)});
        EXPECT_FALSE(phone->Logined);
        EXPECT_FALSE(fake.Running());
        EXPECT_FALSE(fake.Initialized());
        EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
    }
}

TEST_F(IAXPhoneTest, ARenewalRejectedWhileSignedInSignsTheSeatOut) {
    SignIn();
    const int before = fake.Calls().size();
    ASSERT_TRUE(fake.RaiseRegistration(42, kIaxcRegistrationReplyReject));
    Deliver();
    // Unlike a rejection before sign-in, this one first unregisters with the kept id 42. The
    // sign-out event and its text come before the error text.
    EXPECT_EQ(CallsSince(before),
              QByteArrayList({"iaxc_unregister(42)", "iaxc_stop_processing_thread()", "iaxc_shutdown()"}));
    EXPECT_EQ(events, QByteArrayList({"Logouted", "Msg " + Gbk("退出登录"), "Msg " + Gbk("登录错误")}));
    EXPECT_FALSE(phone->Logined);
}

TEST_F(IAXPhoneTest, LogoutUnregistersAndShutsDown) {
    SignIn();
    const int before = fake.Calls().size();
    EXPECT_TRUE(phone->Logout());
    EXPECT_EQ(CallsSince(before),
              QByteArrayList({"iaxc_unregister(42)", "iaxc_stop_processing_thread()", "iaxc_shutdown()"}));
    // There is no Deliver between Logout and this check: the sign-out events are raised directly
    // within the call and do not wait in the queue.
    EXPECT_EQ(events, QByteArrayList({"Logouted", "Msg " + Gbk("退出登录")}));
    EXPECT_FALSE(phone->Logined);

    // Signed out and shut down: a further sign-out leaves the library alone.
    const int after = fake.Calls().size();
    EXPECT_TRUE(phone->Logout());
    EXPECT_EQ(fake.Calls().size(), after);
    EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
}

TEST_F(IAXPhoneTest, AnIncomingCallRingsOnceIsAnsweredAndHungUp) {
    SignIn();
    // The status text shows the state bits as a decimal number: active 2 and ringing 8 give 10.
    // Once answered, active 2 and complete 16 give 18.
    const int ringing = kIaxcCallStateActive | kIaxcCallStateRinging;
    ASSERT_TRUE(fake.RaiseState(0, ringing, "13900001111", "Li Lei"));
    ASSERT_TRUE(fake.RaiseState(0, ringing, "13900001111", "Li Lei"));  // reported again
    Deliver();
    // The repeated report brings another status line but neither a second announcement nor a
    // second ring.
    EXPECT_EQ(events, QByteArrayList({"CallIn [] Li Lei 13900001111", "Ring ring.wav",
                                      "Msg " + Gbk("状态:10"), "Msg " + Gbk("状态:10")}));
    EXPECT_EQ(phone->RemoteNumber, "13900001111");
    EXPECT_EQ(phone->CallState, ringing);

    events.clear();
    phone->Answer();
    EXPECT_EQ(fake.Calls().last(), "iaxc_answer_call(0)");
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateComplete, "13900001111", "Li Lei"));
    Deliver();
    EXPECT_EQ(events, QByteArrayList({"Connected", "RingStop", "Msg " + Gbk("状态:18")}));

    events.clear();
    phone->HangUp();
    EXPECT_EQ(fake.Calls().last(), "iaxc_dump_call()");
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    // One "HangUped" is expected for the hang-up from here and the library's report of the free
    // line together.
    EXPECT_EQ(events, QByteArrayList({"HangUped 0", "RingStop", "Msg " + Gbk("状态:0")}));

    // The next call is announced again.
    events.clear();
    // The line was reported free, so the same ringing state is a new call and not a repeat of the
    // last one.
    ASSERT_TRUE(fake.RaiseState(0, ringing, "010", "010"));
    Deliver();
    EXPECT_EQ(events.first(), "CallIn [] 010 010");
}

TEST_F(IAXPhoneTest, ARejectedIncomingCallStopsRinging) {
    SignIn();
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateRinging, "200", "200"));
    Deliver();
    phone->Reject();
    EXPECT_EQ(fake.Calls().last(), "iaxc_dump_call()");
    // Cleared after Reject, so the list below holds what the report of the free line brings: the
    // end of the announced call comes with that report.
    events.clear();
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    EXPECT_EQ(events, QByteArrayList({"CallInStop []", "RingStop", "Msg " + Gbk("状态:0")}));
    // The mark for a hang-up from here must not stay set for the next call.
    EXPECT_FALSE(phone->LocalHangUp);
}

TEST_F(IAXPhoneTest, ACallerWhoGivesUpStopsTheRingAndLeavesTheWaitingCalls) {
    SignIn();
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateRinging, "13900001111", "Li Lei"));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    // The first three are the call, the ring and the status 10. The size is asserted first so that
    // the part taken from index 3 on is what the caller's giving up brought.
    ASSERT_EQ(events.size(), 6) << events.join('|').constData();
    EXPECT_EQ(events.mid(3), QByteArrayList({"CallInStop []", "RingStop", "Msg " + Gbk("状态:0")}));

    // An answered call that ends is hung up, not given up.
    events.clear();
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateRinging, "200", "200"));
    // This state makes the difference: with a completed call in between, the same free report
    // gives HangUped, and without it CallInStop.
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateActive | kIaxcCallStateComplete, "200", "200"));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    EXPECT_TRUE(events.contains("HangUped 0"));
    EXPECT_FALSE(events.contains("CallInStop []"));
}

TEST(IAXPhoneRequiredOnly, SignsInAndCallsWithTheRequiredEntriesAlone) {
    TFakeIax fake{QK_IAX_REQUIRED_DIR};
    // The empty braces leave the log function unset, and no ring callbacks are assigned, so the
    // phone also has to work without them.
    TIAXPhone phone({}, {QK_IAX_REQUIRED_DIR});
    ASSERT_TRUE(phone.Usable) << phone.LoadError().constData();
    fake.SetResult("iaxc_register", 7);
    ASSERT_TRUE(phone.Login("pbx.example", 4569, "", 0, "Agent", "8001", "secret", 180));
    ASSERT_TRUE(fake.RaiseRegistration(7, kIaxcRegistrationReplyAck));
    // The same two steps as Deliver in the fixture, which this test does without because it needs
    // another library folder.
    ASSERT_TRUE(fake.WaitDelivered());
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(phone.Logined);
    EXPECT_TRUE(phone.Dial("800"));
    EXPECT_EQ(fake.Calls().last(), "iaxc_call(8001:secret@pbx.example/800)");

    // What needs an entry the library lacks does nothing.
    const int before = fake.Calls().size();
    phone.SendDTMF("5");
    phone.SetSpeakerVolume(100);
    phone.SetMicVolume(100);
    // The volume set just before cannot be read back, since both directions need entries this
    // library does not have. The getters answer 0.
    EXPECT_EQ(phone.GetSpeakerVolume(), 0);
    EXPECT_EQ(phone.GetMicVolume(), 0);
    EXPECT_EQ(fake.Calls().size(), before);
    EXPECT_TRUE(phone.Logout());
    EXPECT_FALSE(fake.Initialized());
    EXPECT_TRUE(fake.Misuse().isEmpty()) << fake.Misuse().constData();
}

TEST_F(IAXPhoneTest, AHangUpFromHereIsToldApartFromTheOtherSides) {
    SignIn();
    QList<bool> local;
    // Context of the connection below. It is declared after local, so it is destroyed first and
    // cuts the connection before the list goes, while the phone outlives the test body.
    QObject scope;
    QObject::connect(phone.get(), &TVoipPhone::OnHangUped, &scope,
                     [&](TVoipPhone* s, int) { local << s->LocalHangUp; });
    const int outgoing = kIaxcCallStateActive | kIaxcCallStateOutgoing | kIaxcCallStateComplete;
    ASSERT_TRUE(phone->Dial("800"));
    ASSERT_TRUE(fake.RaiseState(0, outgoing));
    Deliver();
    phone->HangUp();
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    ASSERT_TRUE(phone->Dial("800"));
    // The second call ends without HangUp, as when the other side hangs up, so false is recorded
    // after the first call's true.
    ASSERT_TRUE(fake.RaiseState(0, outgoing));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    Deliver();
    EXPECT_EQ(local, QList<bool>({true, false}));
    EXPECT_FALSE(phone->LocalHangUp);
}

TEST_F(IAXPhoneTest, AnOutgoingCallCarriesTheSeatsCredentialsToItsHost) {
    SignIn();
    EXPECT_TRUE(phone->Dial("800"));
    EXPECT_EQ(fake.Calls().last(), "iaxc_call(8001:secret@pbx.example/800)");
    EXPECT_EQ(phone->RemoteNumber, "800");

    const int outgoing = kIaxcCallStateActive | kIaxcCallStateOutgoing;
    ASSERT_TRUE(fake.RaiseState(1, outgoing));
    ASSERT_TRUE(fake.RaiseState(1, outgoing | kIaxcCallStateComplete));
    ASSERT_TRUE(fake.RaiseState(1, kIaxcCallStateFree));
    Deliver();
    // Active 2 and outgoing 4 give status 6, and complete 16 makes it 22. Connected comes without
    // RingStop, unlike for an incoming call, but the end of the call brings one.
    EXPECT_EQ(events, QByteArrayList({"Msg " + Gbk("状态:6"), "Connected", "Msg " + Gbk("状态:22"),
                                      "HangUped 0", "RingStop", "Msg " + Gbk("状态:0")}));
    // The line of the last state report is kept after the call has ended.
    EXPECT_EQ(phone->CurrentLine, 1);

    // Differs from CurrentLine, 1, to show that Transfer asks the library for the selected call
    // and uses that answer.
    fake.SetResult("iaxc_selected_call", 3);
    phone->Transfer("900");
    EXPECT_EQ(fake.Calls().mid(fake.Calls().size() - 2),
              QByteArrayList({"iaxc_selected_call()", "iaxc_blind_transfer_call(3, 900)"}));
    log->Flush();
    EXPECT_FALSE(ReadFile(logDir.filePath("phone.log")).contains("secret"));
}

TEST_F(IAXPhoneTest, ANumberThatWouldChangeTheDialTextIsRefused) {
    SignIn();
    const int before = fake.Calls().size();
    for (const char* number : {"", "1@evil.example/2", "800:x", "8 00", "800/1"}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(phone->Dial(number));
        phone->Transfer(number);
    }
    // Covers Transfer as well: a refused number does not even lead to iaxc_selected_call.
    EXPECT_EQ(fake.Calls().size(), before);
    EXPECT_EQ(events.first(), "Msg " + Gbk("号码无效"));
    EXPECT_TRUE(phone->RemoteNumber.isEmpty());
}

TEST_F(IAXPhoneTest, EventsAreCopiedOnTheLibrarysThreadAndHandledOnTheMainThread) {
    SignIn();
    const QByteArray full(300, 'x');
    ASSERT_TRUE(fake.RaiseText(0, "hello"));
    ASSERT_TRUE(fake.RaiseText(0, full));  // fills the whole message field, without an ending NUL
    ASSERT_TRUE(fake.RaiseOther(kIaxcEventLevels));
    // Deliver is not used here, because the moment between posting and handling is what the next
    // check looks at.
    ASSERT_TRUE(fake.WaitDelivered());
    // The library's callback has returned for every event, yet nothing has fired: it only posted them.
    EXPECT_TRUE(events.isEmpty());
    QCoreApplication::sendPostedEvents();
    // The 300 bytes arrive cut to 256, the size of the message field, and the levels event leaves
    // no line.
    EXPECT_EQ(events, QByteArrayList({"Msg hello", "Msg " + full.left(256)}));
}

TEST_F(IAXPhoneTest, UnassignedEventsAreSkipped) {
    SignIn();
    TIAXPhone& p = *phone;
    // These two signals have the same signature, so their pointers fit into one list. The others
    // take different arguments and are disconnected one by one.
    for (const auto event : {&TVoipPhone::OnLogouted, &TVoipPhone::OnConnected})
        QObject::disconnect(&p, event, nullptr, nullptr);
    QObject::disconnect(&p, &TVoipPhone::OnCallIn, nullptr, nullptr);
    QObject::disconnect(&p, &TVoipPhone::OnHangUped, nullptr, nullptr);
    QObject::disconnect(&p, &TVoipPhone::OnMsged, nullptr, nullptr);
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateRinging, "1", "1"));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateComplete));
    ASSERT_TRUE(fake.RaiseState(0, kIaxcCallStateFree));
    ASSERT_TRUE(fake.RaiseText(0, "x"));
    Deliver();
    // With the signals gone the ring callbacks still run: the ring starts, then is stopped once on
    // the answer and once at the end of the call.
    EXPECT_EQ(events, QByteArrayList({"Ring ring.wav", "RingStop", "RingStop"}));
    EXPECT_TRUE(p.Logout());
}

TEST_F(IAXPhoneTest, EventsPostedBeforeASignOutAreDropped) {
    SignIn();
    ASSERT_TRUE(fake.RaiseRegistration(42, kIaxcRegistrationReplyAck));
    ASSERT_TRUE(fake.RaiseText(0, "late"));
    // Both events are now queued but not handled, so they are still waiting when Logout shuts the
    // library down.
    ASSERT_TRUE(fake.WaitDelivered());
    phone->Logout();
    // Removes what Logout itself reported, so a line found below could come only from the queued
    // events.
    events.clear();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(phone->Logined);
}

TEST_F(IAXPhoneTest, VolumesDigitsAndCodecs) {
    SignIn();
    const int before = fake.Calls().size();
    phone->SetCodec("G711A");
    phone->Reregister();
    // Neither the codec choice nor Reregister leads to a library call, even while signed in.
    EXPECT_EQ(fake.Calls().size(), before);

    phone->SetSpeakerVolume(130);
    phone->SetMicVolume(250);
    EXPECT_EQ(phone->GetSpeakerVolume(), 130);
    EXPECT_EQ(TVoipPhone::VolumeToPosition(phone->GetSpeakerVolume()), 5);
    EXPECT_EQ(phone->GetMicVolume(), 250);
    // A value out of range is ignored and not cut to the nearest limit, so 250 stays.
    phone->SetMicVolume(999);
    EXPECT_EQ(phone->GetMicVolume(), 250);

    phone->SendDTMF("5");
    phone->SendDTMF("#");
    // More than one character, or a character that is no phone key, is not sent. The last two
    // calls are therefore still those for 5 and #.
    phone->SendDTMF("12");
    phone->SendDTMF("x");
    const QByteArrayList calls = fake.Calls();
    EXPECT_EQ(calls.mid(calls.size() - 2), QByteArrayList({"iaxc_send_dtmf(5)", "iaxc_send_dtmf(#)"}));
}

}  // namespace
