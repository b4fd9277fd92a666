#pragma once

#include "phone/IaxLibrary.h"
#include "phone/VoipPhone.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>

class TLoopSound;
struct TIaxEventCopy;

// The seat's phone over the IAX2 client library, loaded at run time. The library raises its events on its
// own processing thread; the phone copies each one there and handles it on the thread the phone lives on.
class TIAXPhone : public TVoipPhone {
    Q_OBJECT
public:
    // One of the library's audio devices as the phone keeps it.
    struct iax_device {
        QByteArray Name;
        std::uint8_t Capabilities = 0;  // kIaxcAudioDev* bits
        int DeviceId = 0;
    };

    // Loads the library from the first of the folders that holds it, else from the system's paths; the
    // phone is usable when it loaded with all its entries. What is missing goes to the log.
    explicit TIAXPhone(const std::function<void(const QByteArray& text)>& logLine = {},
                       const QStringList& libraryFolders = DefaultLibraryFolders(),
                       QObject* parent = nullptr);
    ~TIAXPhone() override;

    // The program's own folder.
    static QStringList DefaultLibraryFolders();

    static constexpr int kAudioType = 1;
    static constexpr int kCalls = 1;
    static constexpr double kSilenceThreshold = -90.0;
    static constexpr int kPreferredFormat = kIaxcFormatIlbc | kIaxcFormatGsm;
    static constexpr int kAllowedFormats =
        kIaxcFormatIlbc | kIaxcFormatGsm | kIaxcFormatUlaw | kIaxcFormatAlaw;
    static constexpr int kMaxVolume = 250;

    const TIaxLibrary& Library() const { return *library; }
    QByteArray LoadError() const { return library->Error(); }

    QVector<iax_device> AudioDevices;
    int InputDeviceId = 0;
    int OutputDeviceId = 0;
    int RingDeviceId = 0;
    int RegistrationId = 0;
    int CallState = 0;

    // The ring of incoming calls, a wave file in the client folder; the two hooks play and stop it.
    QString RingFile = "ring.wav";
    std::function<void(const QString& waveFile)> PlayRing;
    std::function<void()> StopRing;

    bool Login(const QByteArray& host, int port, const QByteArray& outboundProxy, int reserved,
               const QByteArray& displayName, const QByteArray& number, const QByteArray& password,
               int expire) override;
    bool Logout() override;
    bool Dial(const QByteArray& number) override;
    void HangUp() override;
    void Answer() override;
    void Reject() override;
    void Transfer(const QByteArray& number) override;
    void SendDTMF(const QByteArray& digit) override;
    void SetSpeakerVolume(int volume) override;
    void SetMicVolume(int volume) override;
    int GetSpeakerVolume() override;
    int GetMicVolume() override;
    void SetCodec(const QByteArray& codec) override;
    void Reregister() override;

    // The number part of a dial text: digits, '*', '#', '+', and letters, '.', '_', '-' of extensions.
    // Anything else could move the call, and the password with it, to another host.
    static bool IsDialableNumber(const QByteArray& number);

private:
    static int IAXEventCallback(iaxc_event event);
    void HandleEvent(const TIaxEventCopy& event);
    void IAXTextEvent(const TIaxEventCopy& event);
    void IAXCallStateEvent(const TIaxEventCopy& event);
    void IAXRegistrationEvent(const TIaxEventCopy& event);
    void ReadAudioDevices();
    void ShutDownLibrary();
    void Status(const char* utf8);

    std::unique_ptr<TIaxLibrary> library;
    TLoopSound* ring = nullptr;
    bool initialized = false;
    int ringingCall = -1;  // the incoming call already announced; -1 when none rings
};
