#pragma once

#include "console/settings/SysSettingControls.h"
#include "console/ui/console/SingleWindow.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;
class TClientServices;
class TVoipPhone;

// The settings dialog "参数设置": nine pages of the program's settings. Showing it fills the controls from
// the settings; "确定" checks every field, takes them all back, acts on what changed at once and saves the
// settings file. "取消" discards every edit.
class TfrmSysSetting : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmSysSetting(QWidget* parent = nullptr);

    // One airline group: account, password and payer id, and its test button.
    struct TAirlineGroup {
        QByteArray Code;
        QGroupBox* Group = nullptr;
        QLineEdit *User = nullptr, *Pass = nullptr, *PnrWinId = nullptr;
        QPushButton* Test = nullptr;
    };

    QTabWidget* RzPageControl1 = nullptr;
    QPushButton *btOk = nullptr, *btCancel = nullptr;
    QWidget *PanelUser = nullptr, *PanelProxy = nullptr, *PanelPhone = nullptr, *PanelCaller = nullptr,
            *PanelVoucher = nullptr, *PanelDelivery = nullptr;

    // "用户设置"
    QComboBox *cmbHost = nullptr, *cmbLocalHost = nullptr;
    QLineEdit *edPort = nullptr, *edUserID = nullptr, *edPasswd = nullptr, *edLocalPort = nullptr,
              *edLocalUserID = nullptr, *edLocalPasswd = nullptr;
    QCheckBox *cbAutoConnect = nullptr, *cbHideOnMinimize = nullptr, *cbMsgAutoConnect = nullptr,
              *cbMsgAcceptNotice = nullptr, *cbIsLocal = nullptr;
    QRadioButton *rbIE = nullptr, *rbFirefox = nullptr;
    QPushButton* btnClearIECache = nullptr;
    // "网络"
    QLineEdit *edProxyServer = nullptr, *edProxyPort = nullptr, *edProxyUser = nullptr,
              *edProxyPassword = nullptr;
    QGroupBox* rgProxyType = nullptr;
    std::array<QRadioButton*, 3> ProxyTypeItems{};
    // "呼叫中心"
    QLineEdit *edPhoneHost = nullptr, *edPhonePort = nullptr, *edPhoneNumber = nullptr,
              *edPhonePassword = nullptr, *edPhoneName = nullptr, *edPhoneDialOutPrefix = nullptr;
    QCheckBox* cbPhoneAutoConnect = nullptr;
    QRadioButton *rbPhoneTypeSIP = nullptr, *rbPhoneTypeIAX = nullptr;
    QRadioButton *rbCodecGSM = nullptr, *rbCodecILIBC = nullptr, *rbCodecG711A = nullptr,
                 *rbCodecG711U = nullptr;
    QSlider *TrackBarSpkVol = nullptr, *TrackBarMicVol = nullptr;
    // "外接来电"
    QGroupBox* rgCaller = nullptr;
    std::array<QRadioButton*, 3> CallerItems{};
    QLineEdit *edLocalHttpServerPort = nullptr, *edCallerServer = nullptr, *edCallerPort = nullptr,
              *edHyperAgentUDPServerPort = nullptr;
    // "行程单"
    QSpinBox *seVoucherLeft = nullptr, *seVoucherTop = nullptr;
    QLineEdit *edVoucherHeight = nullptr, *edVoucherWidth = nullptr, *edVoucherXRatio = nullptr,
              *edVoucherYRatio = nullptr;
    QCheckBox *cbVoucherPrintConfirm = nullptr, *cbVoucherPrintLine = nullptr;
    // "配送单"
    QSpinBox *seDeTop = nullptr, *seDeLeft = nullptr, *edDeFlightNum = nullptr;
    QLineEdit *edDeWidth = nullptr, *edDeHeight = nullptr, *edDeliveryXRatio = nullptr,
              *edDeliveryYRatio = nullptr;
    QCheckBox *cbDePrintLine = nullptr, *cbDePrintStaticText = nullptr, *cbCarDePrintLine = nullptr,
              *cbCarDePrintStaticText = nullptr;
    // "航空网站", "航空网站2": in the order of kAirlineGroupCodes; the test buttons Button1 ... Button11.
    std::array<TAirlineGroup, kAirlineCount> AirlineGroups;
    // "支付窗"
    QLineEdit *edChinaPayAccount = nullptr, *edPNRWinHost = nullptr, *edPNRWinPort = nullptr;

    // Opens the airline's web shop in its tab and tries its account (the code: "CA" ...). Unset while the
    // program has no web shops; the test buttons are then disabled.
    std::function<void(const QByteArray& code)> OpenAirlineTest;
    // The seat's phone that the volume bars and the codec act on; unset or null while there is none.
    std::function<TVoipPhone*()> CurrentPhone;
    // The owner of the session and the payment-gateway client the taken settings reach; unset while the
    // dialog has no desk.
    TClientServices* Services = nullptr;
    // The desk's parts the taken settings reach: the availability mode's display, and whether its tray icons
    // hide the window on minimising. Unset while the dialog has no desk.
    std::function<void()> ShowAVMode;
    std::function<void(bool hide)> HideOnMinimize;

    // The controls as values, and back.
    TSysSettingValues Values() const;
    void ShowValues(const TSysSettingValues& values);

    void FormShow();
    void btOkClick();
    void btCancelClick();
    void TrackBarSpkVolChange();
    void TrackBarMicVolChange();
    void btnClearIECacheClick();
    // The airline groups into the airline accounts (memory only); false, with a message, when a group is bad.
    bool SaveAirLine();
    void AirlineTestClick(const QByteArray& code);
    // The phone's volumes (0 to 250) shown on the track bars, which pass them on to the phone. Before the
    // dialog is first shown they are kept for its bars.
    void ShowPhoneVolumes(int speakerVolume, int micVolume);
protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // Makes the pages' controls, once (MakeContents): showing the dialog makes them the first time. Until
    // then the controls' pointers are null: the nine pages' hundred-odd controls cost most of a megabyte.
    void BuildPages();
    QWidget* BuildUserPage();
    QWidget* BuildProxyPage();
    QWidget* BuildPhonePage();
    QWidget* BuildCallerPage();
    QWidget* BuildVoucherPage();
    QWidget* BuildDeliveryPage();
    QWidget* BuildAirlinePage(int first, int count);
    QWidget* BuildPaymentPage();
    // Shows the refusal and puts the agent on the bad field.
    void ShowRefusal(const TSysSettingRefusal& refusal);
    // Acts at once on what "确定" changed, in the dialog's order, up to the settings file.
    bool ApplyTaken(const TSysSettingTaken& taken);

    // The controls as they were filled when the dialog was shown.
    TSysSettingValues shownValues;
    // The pages' places in the tab widget, filled by BuildPages.
    std::array<QWidget*, 9> pages{};
    // The phone's last volumes, for bars not made yet; negative while there are none.
    int pendingSpeakerVolume = -1, pendingMicVolume = -1;
};

extern TfrmSysSetting* frmSysSetting;
