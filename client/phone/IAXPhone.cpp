/*
 * Runs one IAX2 phone session through a library bound at run time and turns the library's events
 * into the base class's notifications. Login initialises the library, starts its thread, sets the
 * callback and sends a registration; the sign-in counts only once the accepting reply is handled.
 * Events go from IAXEventCallback on the library's thread, as queued copies, to HandleEvent on the
 * phone's thread. A generation number drops events of a session already shut down. Dialling and
 * the other call methods do nothing until Login has initialised the library.
 */
#include "phone/IAXPhone.h"

#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "phone/LoopSound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <mutex>

// What the phone keeps of one library event: taken on the library's thread, handled on the phone's.
struct TIaxEventCopy {
    // The value of gGeneration when the event was queued; HandleEvent drops the copy if a shutdown
    // has raised it since.
    int Generation = 0;
    int Type = 0;
    // The call's number or, for a registration reply, the registration's id.
    int CallNo = 0;
    int State = 0;
    int Reply = 0;
    QByteArray Message;
    QByteArray Remote;
    QByteArray RemoteName;
};

namespace {

// The library calls back without a context, so the phone that set the callback is kept here. The
// lock keeps a phone from going away while an event is being posted to it.
std::mutex gTargetMutex;
// Set by Login, cleared by the destructor, and touched only under gTargetMutex; while it is null,
// events are dropped.
TIAXPhone* gTarget = nullptr;
std::atomic<int> gGeneration{0};

// The text ends at the first NUL or at size, so a fixed field filled to its last byte is still
// read within its bounds.
QByteArray Text(const char* text, std::size_t size) {
    return QByteArray(text, static_cast<int>(strnlen(text, size)));
}

constexpr int kMaxAudioDevices = 1024;

}  // namespace

TIAXPhone::TIAXPhone(const std::function<void(const QByteArray& text)>& logLine,
                     const QStringList& libraryFolders, QObject* parent)
    : TVoipPhone(parent), library(std::make_unique<TIaxLibrary>()) {
    LogLine = logLine;
    ring = new TLoopSound(this);
    PlayRing = [this](const QString& waveFile) {
        ring->Play(QFileInfo(waveFile).isAbsolute() ? waveFile : ClientPath(waveFile));
    };
    StopRing = [this] { ring->Stop(); };
    try {
        Usable = library->Load(libraryFolders);
    } catch (...) {
        Usable = false;
    }
    // A failed load still leaves a constructed phone; with Usable false, Login refuses before it
    // calls any library entry.
    if (!Usable) WriteLog("IAX phone unavailable: " + library->Error());
}

TIAXPhone::~TIAXPhone() {
    {
        // Once the target is cleared, no callback can post to this phone. The lock is released
        // before the thread is stopped below, so a callback waiting for it can still finish.
        std::lock_guard lock(gTargetMutex);
        if (gTarget == this) gTarget = nullptr;
    }
    if (initialized) {
        library->iaxc_stop_processing_thread();
        library->iaxc_shutdown();
    }
}

QStringList TIAXPhone::DefaultLibraryFolders() {
    return {QCoreApplication::applicationDirPath()};
}

bool TIAXPhone::IsDialableNumber(const QByteArray& number) {
    if (number.isEmpty()) return false;
    return std::all_of(number.begin(), number.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*' ||
               c == '#' || c == '+' || c == '.' || c == '_' || c == '-';
    });
}

void TIAXPhone::Status(const char* utf8) {
    FireMsged(Utf8ToGbk(QByteArray(utf8)));
}

// True means that the registration was sent, not that it was accepted: the answer arrives later in
// IAXRegistrationEvent. The unnamed parameters are not used.
bool TIAXPhone::Login(const QByteArray& host, int, const QByteArray&, int, const QByteArray& displayName,
                      const QByteArray& number, const QByteArray& password, int) {
    if (!Usable) return false;
    // Initialising the library a second time breaks it.
    if (initialized) {
        // An accepted session is unregistered and its end announced; one still waiting for its
        // reply is shut down without a notice.
        if (Logined)
            Logout();
        else
            ShutDownLibrary();
    }
    Host = host;
    DisplayName = displayName;
    Number = number;
    Password = password;

    if (library->iaxc_initialize(kAudioType, kCalls) != 0) {
        WriteLog("IAX library did not initialise");
        return false;
    }
    initialized = true;
    ReadAudioDevices();
    // Must follow ReadAudioDevices, which picks these ids.
    library->iaxc_audio_devices_set(InputDeviceId, OutputDeviceId, OutputDeviceId);
    library->iaxc_set_silence_threshold(kSilenceThreshold);
    library->iaxc_set_audio_output(0);
    library->iaxc_mic_boost_set(1);
    library->iaxc_set_formats(kPreferredFormat, kAllowedFormats);
    if (library->iaxc_start_processing_thread() != 0) {
        WriteLog("IAX library did not start its processing thread");
        // Undoes the initialisation, so that the next Login starts afresh instead of shutting down
        // a session that never ran.
        library->iaxc_shutdown();
        initialized = false;
        return false;
    }
    {
        std::lock_guard lock(gTargetMutex);
        gTarget = this;
    }
    library->iaxc_set_event_callback(&TIAXPhone::IAXEventCallback);
    RegistrationId = library->iaxc_register(Number.constData(), Password.constData(), Host.constData());
    WriteLog("IAX registration sent for " + Number + "@" + Host);
    return true;
}

// Keeps the library's devices in reverse order: of three, device 0 lands at index 2. A device
// whose name contains "usb phone", in any letter case, is chosen for each capability it has; of
// several matches the last one visited wins, and without a match the id stays 0.
void TIAXPhone::ReadAudioDevices() {
    iaxc_audio_device* devices = nullptr;
    int count = 0;
    int input = 0;
    int output = 0;
    int ringing = 0;
    AudioDevices.clear();
    InputDeviceId = 0;
    OutputDeviceId = 0;
    RingDeviceId = 0;
    if (library->iaxc_audio_devices_get(&devices, &count, &input, &output, &ringing) != 0 || !devices) return;
    // A negative count becomes 0 and a huge one is cut, which bounds both the resize and the loop.
    count = std::clamp(count, 0, kMaxAudioDevices);
    AudioDevices.resize(count);
    for (int i = 0; i < count; ++i) {
        const iaxc_audio_device& device = devices[i];
        iax_device& kept = AudioDevices[count - 1 - i];
        kept.Name = device.name ? QByteArray(device.name) : QByteArray();
        kept.DeviceId = device.devID;
        kept.Capabilities = static_cast<std::uint8_t>(device.capabilities & 0x3F);
        if (!kept.Name.toLower().contains("usb phone")) continue;
        if (kept.Capabilities & kIaxcAudioDevInput) InputDeviceId = kept.DeviceId;
        if (kept.Capabilities & kIaxcAudioDevOutput) OutputDeviceId = kept.DeviceId;
        if (kept.Capabilities & kIaxcAudioDevRing) RingDeviceId = kept.DeviceId;
    }
}

void TIAXPhone::ShutDownLibrary() {
    if (!initialized) return;
    // The thread stops before the generation is raised; in the opposite order an event posted in
    // between would carry the new number and could pass for one of the next session.
    library->iaxc_stop_processing_thread();
    library->iaxc_shutdown();
    initialized = false;
    // Events the stopped thread posted before it ended belong to the session that is gone.
    ++gGeneration;
    ringingCall = -1;
    InCall = false;
}

// The library is shut down in either case, but the sign-out is announced only if the sign-in had
// been accepted. It can therefore also clean up after a refused first attempt.
bool TIAXPhone::Logout() {
    if (Logined && initialized) {
        // Needs the library still running, so it comes before ShutDownLibrary.
        library->iaxc_unregister(RegistrationId);
        FireLogouted();
        Status("退出登录");
    }
    ShutDownLibrary();
    Logined = false;
    return true;
}

// True means the call was handed to the library; how it fares is reported through
// IAXCallStateEvent.
bool TIAXPhone::Dial(const QByteArray& number) {
    if (!initialized) return false;
    if (!IsDialableNumber(number)) {
        WriteLog("IAX call refused: the number holds characters a dial text cannot carry");
        Status("号码无效");
        return false;
    }
    // With number 801, password pw and host h, dialling 802 gives 801:pw@h/802.
    const QByteArray dialText = Number + ":" + Password + "@" + Host + "/" + number;
    library->iaxc_call(dialText.constData());
    RemoteNumber = number;
    return true;
}

void TIAXPhone::HangUp() {
    if (!initialized) return;
    library->iaxc_dump_call();
    // Setting this after the library call is early enough: the event of the call's end is queued
    // and handled later on the phone's thread.
    LocalHangUp = true;
}

void TIAXPhone::Answer() {
    // The library is initialised for kCalls, which is 1, so the call to answer is number 0.
    if (initialized) library->iaxc_answer_call(0);
}

void TIAXPhone::Reject() {
    if (!initialized) return;
    library->iaxc_dump_call();
    // The call ends from here: its end is not the other side's hang-up.
    LocalHangUp = true;
}

void TIAXPhone::Transfer(const QByteArray& number) {
    if (!initialized || !IsDialableNumber(number)) return;
    library->iaxc_blind_transfer_call(library->iaxc_selected_call(), number.constData());
}

void TIAXPhone::SendDTMF(const QByteArray& digit) {
    // The size is checked before digit[0] is read, so empty text and several digits at once are
    // both ignored.
    if (!initialized || !library->iaxc_send_dtmf || digit.size() != 1 ||
        !std::strchr("0123456789*#ABCDabcd", digit[0]))
        return;
    library->iaxc_send_dtmf(digit[0]);
}

namespace {

// Maps 0 to 250 onto 0.0 to 1.0 and cuts what lies outside: 125 gives 0.5, 300 gives 1.0.
double ToLevel(int volume) {
    return std::clamp(volume, 0, TIAXPhone::kMaxVolume) / double(TIAXPhone::kMaxVolume);
}

// The reverse of ToLevel, rounded: 0.5 gives 125. A level that is not finite gives 0 before it can
// reach the rounding.
int ToVolume(double level) {
    if (!std::isfinite(level)) return 0;
    return static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * TIAXPhone::kMaxVolume));
}

}  // namespace

void TIAXPhone::SetSpeakerVolume(int volume) {
    if (initialized && library->iaxc_output_level_set) library->iaxc_output_level_set(ToLevel(volume));
}

void TIAXPhone::SetMicVolume(int volume) {
    if (initialized && library->iaxc_input_level_set) library->iaxc_input_level_set(ToLevel(volume));
}

// A result of 0 can also mean that there is no session or that the library lacks the entry.
int TIAXPhone::GetSpeakerVolume() {
    return initialized && library->iaxc_output_level_get ? ToVolume(library->iaxc_output_level_get()) : 0;
}

int TIAXPhone::GetMicVolume() {
    return initialized && library->iaxc_input_level_get ? ToVolume(library->iaxc_input_level_get()) : 0;
}

void TIAXPhone::SetCodec(const QByteArray&) {}

void TIAXPhone::Reregister() {}

// Runs on the library's thread. The event is gone after the return, so its texts are copied, and
// only the part of ev that belongs to the type is read.
int TIAXPhone::IAXEventCallback(iaxc_event event) {
    TIaxEventCopy copy;
    copy.Type = event.type;
    switch (event.type) {
        case kIaxcEventText:
            copy.CallNo = event.ev.text.callNo;
            copy.Message = Text(event.ev.text.message, sizeof event.ev.text.message);
            break;
        case kIaxcEventState:
            copy.CallNo = event.ev.call.callNo;
            copy.State = event.ev.call.state;
            copy.Remote = Text(event.ev.call.remote, sizeof event.ev.call.remote);
            copy.RemoteName = Text(event.ev.call.remote_name, sizeof event.ev.call.remote_name);
            break;
        case kIaxcEventRegistration:
            copy.CallNo = event.ev.reg.id;
            copy.Reply = event.ev.reg.reply;
            break;
        default:
            return 0;
    }
    std::lock_guard lock(gTargetMutex);
    if (!gTarget) return 0;
    copy.Generation = gGeneration.load();
    TIAXPhone* phone = gTarget;
    // Queued, so no phone code runs on the library's thread; Qt discards the call if the phone is
    // destroyed first.
    QMetaObject::invokeMethod(
        phone, [phone, copy] { phone->HandleEvent(copy); }, Qt::QueuedConnection);
    return 0;
}

void TIAXPhone::HandleEvent(const TIaxEventCopy& event) {
    if (event.Generation != gGeneration.load() || !initialized) return;
    // Exceptions end here because they must not travel out into Qt's event loop.
    try {
        switch (event.Type) {
            case kIaxcEventText:
                IAXTextEvent(event);
                break;
            case kIaxcEventState:
                IAXCallStateEvent(event);
                break;
            case kIaxcEventRegistration:
                IAXRegistrationEvent(event);
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        WriteLog(QByteArray("IAX event not handled: ") + e.what());
    } catch (...) {
        WriteLog("IAX event not handled");
    }
}

void TIAXPhone::IAXTextEvent(const TIaxEventCopy& event) {
    FireMsged(event.Message);
}

// The state is a set of bits. Complete is tested before ringing, so an incoming call with both
// bits set counts as answered.
void TIAXPhone::IAXCallStateEvent(const TIaxEventCopy& event) {
    CurrentLine = event.CallNo;
    CallState = event.State;
    const bool outgoing = event.State & kIaxcCallStateOutgoing;
    const bool ringing = event.State & kIaxcCallStateRinging;
    const bool complete = event.State & kIaxcCallStateComplete;
    if (!outgoing && complete) {
        ringingCall = -1;
        LocalHangUp = false;
        InCall = true;
        FireConnected();
        if (StopRing) StopRing();
    } else if (!outgoing && ringing) {
        // The library reports the ringing state again on every change; the call is announced once.
        if (ringingCall != event.CallNo) {
            ringingCall = event.CallNo;
            FireCallIn({}, event.RemoteName, event.Remote);
            if (PlayRing) PlayRing(RingFile);
            RemoteNumber = event.Remote;
        }
    } else if (outgoing && complete) {
        LocalHangUp = false;
        InCall = true;
        FireConnected();
    } else if (event.State == kIaxcCallStateFree) {
        // A call that ends while it still rings was never answered: it leaves the waiting calls.
        const bool unanswered = ringingCall == event.CallNo;
        // Compared above, then cleared: call numbers are reused, and a mark left behind would keep
        // the next call of that number from being announced.
        ringingCall = -1;
        if (unanswered)
            FireCallInStop({});
        else
            FireHangUped(0);
        InCall = false;
        LocalHangUp = false;
        if (StopRing) StopRing();
    }
    // Sent for every state event, also when no branch above matched.
    FireMsged(Utf8ToGbk(QByteArray("状态:")) + QByteArray::number(event.State));
}

void TIAXPhone::IAXRegistrationEvent(const TIaxEventCopy& event) {
    switch (event.Reply) {
        case kIaxcRegistrationReplyAck:
            // The library renews the registration on its own; a renewal is not a new sign-in.
            if (Logined) return;
            Logined = true;
            WriteLog("IAX registration accepted");
            FireLogined();
            Status("登录成功");
            break;
        case kIaxcRegistrationReplyReject:
            WriteLog("IAX registration rejected");
            // A refused renewal ends a session in use: Logined is still true, so the sign-out is
            // announced before the error text. A refused first sign-in yields the error text
            // alone.
            Logout();
            Status("登录错误");
            break;
        case kIaxcRegistrationReplyTimeout:
            WriteLog("IAX registration timed out");
            Logout();
            Status("登录超时");
            break;
        default:
            break;
    }
}
