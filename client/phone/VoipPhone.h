#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

// The engines a seat's phone is made with, chosen by the settings' phone type.
enum class TPhoneKind { IAX, SIP };

// The seat's soft phone as the rest of the program sees it. One object lives from the first showing of
// the main window to the end of the run. Text fields are GBK bytes. The base phone has no engine: it is
// what a seat gets when no engine of its type exists, never usable and doing nothing.
class TVoipPhone : public QObject {
    Q_OBJECT
public:
    explicit TVoipPhone(QObject* parent = nullptr);
    ~TVoipPhone() override = default;

    bool Usable = false;   // the engine could be created
    bool Logined = false;  // the seat is registered with its server
    QByteArray LocalIP;
    QByteArray Host;
    int Port = 0;
    QByteArray DisplayName;
    QByteArray Number;
    QByteArray Password;  // in memory only
    QByteArray OutboundProxy;
    int Reserved = 0;
    int CurrentLine = 0;
    QByteArray RemoteNumber;
    QByteArray CallId;
    QByteArray DTMFBuffer;
    // The current or last call was ended from here (HangUp), not by the other side.
    bool LocalHangUp = false;
    // A call is connected: from OnConnected until its OnHangUped has fired. A call that ends without it
    // never connected (busy, unknown, unreachable, given up).
    bool InCall = false;
    // The seat was signed out because its registration lapsed, not by the agent; it signs in again on
    // its own when the registrar answers.
    bool RegistrationLost = false;

    // How the phone shows its warnings (caption, text); the main window sets it. Unset: not shown.
    std::function<void(const QByteArray& caption, const QByteArray& text)> WarningBox;
    // Where the phone writes its log lines. Unset: not logged.
    std::function<void(const QByteArray& text)> LogLine;

    virtual bool Login(const QByteArray& host, int port, const QByteArray& outboundProxy, int reserved,
                       const QByteArray& displayName, const QByteArray& number, const QByteArray& password,
                       int expire);
    virtual bool Logout();
    virtual bool Dial(const QByteArray& number);
    virtual void HangUp();
    virtual void Answer();
    virtual void Reject();
    virtual void Transfer(const QByteArray& number);
    virtual void SendDTMF(const QByteArray& digit);
    virtual void SetSpeakerVolume(int volume);
    virtual void SetMicVolume(int volume);
    virtual int GetSpeakerVolume();
    virtual int GetMicVolume();
    virtual void SetCodec(const QByteArray& codec);
    virtual void Reregister();

    // Volumes run from 0 to 250; a slider position (0 to 10) is a volume divided by this step.
    static constexpr int kVolumeStep = 25;
    static int VolumeToPosition(int volume) { return volume / kVolumeStep; }
    static int PositionToVolume(int position) { return position * kVolumeStep; }

signals:
    // The phone's events, on the main thread; each gets the phone first. Any number of windows and tests
    // may listen.
    void OnLogined(TVoipPhone* sender);
    void OnLogouted(TVoipPhone* sender);
    void OnCallIn(TVoipPhone* sender, const QByteArray& callId, const QByteArray& callerName,
                  const QByteArray& callerNumber);
    void OnHangUped(TVoipPhone* sender, int line);
    void OnDTMFDigit(TVoipPhone* sender, const QByteArray& digit);
    void OnDTMFString(TVoipPhone* sender, const QByteArray& digits);
    void OnConnected(TVoipPhone* sender);
    void OnCallInStop(TVoipPhone* sender, const QByteArray& callId);
    void OnMsged(TVoipPhone* sender, const QByteArray& text);

protected:
    void FireLogined();
    void FireLogouted();
    void FireCallIn(const QByteArray& callId, const QByteArray& callerName, const QByteArray& callerNumber);
    void FireHangUped(int line);
    void FireDTMFDigit(const QByteArray& digit);
    void FireDTMFString(const QByteArray& digits);
    void FireConnected();
    void FireCallInStop(const QByteArray& callId);
    void FireMsged(const QByteArray& text);
    void ShowWarning(const QByteArray& caption, const QByteArray& text);
    void WriteLog(const QByteArray& text);
};
