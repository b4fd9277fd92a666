/*
 * Builds the tabbed settings dialog and carries values between its controls and the program's
 * settings. Ordinary fields are handled by a table that ties each control's object name to a
 * member of the values struct; the airline accounts go by index through their own array. Showing
 * the dialog fills the controls and reads them back as the baseline. Confirming passes the current
 * values and that baseline on to be checked and taken, then updates the running parts and saves
 * the file. Page controls come later than the constructor, so code that touches them first makes
 * the contents or tests for null.
 */
#include "app/SysSetting.h"

#include "app/ClientServices.h"
#include "console/base/ClientFolder.h"
#include "console/base/Gbk.h"
#include "console/base/IniFile.h"
#include "console/base/Log.h"
#include "console/base/Utf8Text.h"
#include "console/payment/ChinaPNR.h"
#include "console/settings/GlobalSetting.h"
#include "console/settings/SysSettingFields.h"
#include "console/settings/SysSettingValues.h"
#include "console/terminal/QKClientCmd.h"
#include "console/ui/browser/Browser.h"
#include "console/ui/console/MessageBoxes.h"
#include "phone/VoipPhone.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

TfrmSysSetting* frmSysSetting = nullptr;

namespace {

constexpr const char* kSettingsFileName = "QKClient.ini";
// The highest slider position rather than a count: the bars run from 0 to 10, which gives eleven
// stops. The phone's volume conversions are handed positions on this scale.
constexpr int kVolumePositions = 10;
// The page shown when the dialog first opens: the print windows' settings buttons open it.
constexpr int kVoucherPage = 4;

// No edit cuts what it shows: a stored value longer than a field's limit is shown whole and kept unless the
// agent changes it; a longer one typed is refused on "确定" with the field named.
QLineEdit* Edit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    // The object name is the key by which Control finds the edit again, so it must match the field
    // table's spelling exactly. Renaming a control here means renaming it there.
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLineEdit* PasswordEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = Edit(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    // The property takes a character code; 42 is the asterisk.
    edit->setStyleSheet("lineedit-password-character: 42");
    return edit;
}

// A masked edit of digits: blanks are allowed (and trimmed when taken), nothing else. How many digits are
// allowed is checked on "确定".
QLineEdit* DigitsEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = Edit(parent, name);
    // The validator belongs to the edit and is deleted with it. It limits typing only: text set by
    // Show stays even if it holds other characters, and an empty edit is valid because the pattern
    // matches nothing as well.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9 ]*"), edit));
    return edit;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
    auto* box = new QCheckBox(Text(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
    auto* button = new QRadioButton(Text(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QSpinBox* Spin(QWidget* parent, const char* name, const TSpinRange& range) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(range.Min, range.Max);
    spin->setSingleStep(range.Step);
    return spin;
}

QGroupBox* Group(QWidget* parent, const char* caption) {
    return new QGroupBox(Text(caption), parent);
}

// A radio group of items, named name0, name1 ... under the group's own name.
QGroupBox* RadioGroup(QWidget* parent, const char* name, const char* caption,
                      std::initializer_list<const char*> items, std::array<QRadioButton*, 3>& buttons) {
    // The array has three places and i is not checked against it, so items may hold at most three
    // captions. Items later looks up all three names, so a group used as an Item field needs
    // exactly three.
    QGroupBox* group = Group(parent, caption);
    group->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(group);
    int i = 0;
    for (const char* item : items) {
        // For "rgCaller" this makes rgCaller0, rgCaller1 and rgCaller2. The joined name is a
        // temporary that lives until the end of this statement, which is enough because Radio
        // copies it into a QString.
        buttons[i] = Radio(group, (QByteArray(name) + QByteArray::number(i)).constData(), item);
        layout->addWidget(buttons[i]);
        ++i;
    }
    return group;
}

// A stored index outside the group checks no item.
void SetItemIndex(const std::array<QRadioButton*, 3>& buttons, int index) {
    for (int i = 0; i < int(buttons.size()); ++i) {
        // Qt refuses to uncheck the checked button of an auto-exclusive set, so exclusiveness is
        // off while the state is set. With index 3 or -1 the three buttons all end up unchecked,
        // and ItemIndex then gives -1.
        buttons[i]->setAutoExclusive(false);
        buttons[i]->setChecked(i == index);
        buttons[i]->setAutoExclusive(true);
    }
}

// The checked item, or -1 when none is (a stored index outside the group).
int ItemIndex(const std::array<QRadioButton*, 3>& buttons) {
    for (int i = 0; i < int(buttons.size()); ++i)
        if (buttons[i]->isChecked()) return i;
    return -1;
}

QByteArray Gbk(const QLineEdit* edit) {
    return QStringToGbk(edit->text());
}

QByteArray Gbk(const QComboBox* combo) {
    // For an editable combo box this is the text in its edit, whether typed or picked from the
    // list.
    return QStringToGbk(combo->currentText());
}

void Show(QLineEdit* edit, const QByteArray& gbk) {
    edit->setText(GbkToQString(gbk));
}

void Show(QComboBox* combo, const QByteArray& gbk) {
    // Works only on an editable combo box and adds nothing to its list, so a stored host that is
    // not among the items can still be shown.
    combo->setEditText(GbkToQString(gbk));
}

// A stored position outside the spin edit's range widens the range for it, so it is shown as it is.
void Show(QSpinBox* spin, std::pair<int, int> range, int value) {
    // The range is set before the value because setValue clamps. It is worked out from the field's
    // own limits each time, so widening does not pile up: with limits 0 to 100, a value of 150
    // gives 0 to 150, and a later value of 50 gives 0 to 100 again.
    spin->setRange(std::min(range.first, value), std::max(range.second, value));
    spin->setValue(value);
}

QWidget* Panel(QWidget* page, const char* name) {
    auto* panel = new QWidget(page);
    panel->setObjectName(QString::fromLatin1(name));
    // The panel fills the page without margins. Callers put their controls and their own layout on
    // the returned panel, since the page's layout is taken.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return panel;
}

// The dialog's control of that name.
template <typename T>
T* Control(const QObject& dialog, const QByteArray& name) {
    // The search goes through all descendants, so a control is found on whichever tab it sits, but
    // only once the pages are built and placed in the dialog. Callers use the result unchecked: a
    // name in the field table must belong to a control of type T.
    T* control = dialog.findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT(control);
    return control;
}

// A radio group's items, named after the group.
std::array<QRadioButton*, 3> Items(const QObject& dialog, const TSysSettingField& f) {
    std::array<QRadioButton*, 3> items{};
    for (int i = 0; i < int(items.size()); ++i)
        items[i] = Control<QRadioButton>(dialog, f.Control + QByteArray::number(i));
    return items;
}

// A field's control into its value.
void ReadField(const QObject& dialog, const TSysSettingField& f, TSysSettingValues& v) {
    using V = TSysSettingValues;
    using K = TSysSettingFieldKind;
    // The kind picks both the control's type and the member type asked of f.Value, so a table
    // entry's kind must agree with the type of the member it points to. A new kind needs a case
    // here and in ShowField.
    switch (f.Kind) {
        case K::Text:
        case K::TrimmedText:
        case K::Number:
        case K::Secret:
            // Text fields may sit in a combo box or a line edit. The cast gives null for anything
            // but a combo box, and the control is then looked up again as a line edit.
            if (auto* combo = qobject_cast<QComboBox*>(Control<QWidget>(dialog, f.Control)))
                v.*std::get<QByteArray V::*>(f.Value) = Gbk(combo);
            else
                v.*std::get<QByteArray V::*>(f.Value) = Gbk(Control<QLineEdit>(dialog, f.Control));
            break;
        case K::Switch:
        case K::LocalRelay:
        case K::Word:
            // Read through the common button base because a Word field is a radio button while the
            // others are check boxes. For a Word only the "on" button is asked, so neither button
            // being checked reads as false.
            v.*std::get<bool V::*>(f.Value) = Control<QAbstractButton>(dialog, f.Control)->isChecked();
            break;
        case K::Position:
        case K::FlightRows:
            v.*std::get<int V::*>(f.Value) = Control<QSpinBox>(dialog, f.Control)->value();
            break;
        case K::Item:
            v.*std::get<int V::*>(f.Value) = ItemIndex(Items(dialog, f));
            break;
        case K::Codec: {
            // None checked reads as the first codec.
            QByteArray& codec = v.*std::get<QByteArray V::*>(f.Value);
            codec = kSysSettingCodecs[0];
            // A codec button's name is the field's Control followed by the codec's name, so each
            // entry of kSysSettingCodecs needs a button spelt that way.
            for (const char* name : kSysSettingCodecs)
                if (Control<QRadioButton>(dialog, f.Control + QByteArray(name))->isChecked()) codec = name;
            break;
        }
    }
}

// A field's value into its control.
void ShowField(const QObject& dialog, const TSysSettingField& f, const TSysSettingValues& v) {
    using V = TSysSettingValues;
    using K = TSysSettingFieldKind;
    // The mirror of ReadField: for a value the control can represent, showing and then reading
    // gives the same value back.
    switch (f.Kind) {
        case K::Text:
        case K::TrimmedText:
        case K::Number:
        case K::Secret:
            if (auto* combo = qobject_cast<QComboBox*>(Control<QWidget>(dialog, f.Control)))
                Show(combo, v.*std::get<QByteArray V::*>(f.Value));
            else
                Show(Control<QLineEdit>(dialog, f.Control), v.*std::get<QByteArray V::*>(f.Value));
            break;
        case K::Switch:
        case K::LocalRelay:
            Control<QCheckBox>(dialog, f.Control)->setChecked(v.*std::get<bool V::*>(f.Value));
            break;
        case K::Word:
            // False checks the other button of the pair instead of unchecking this one, because an
            // auto-exclusive radio button that is checked cannot be unchecked directly. A Word
            // field must therefore have its Words entry with an OffControl.
            Control<QRadioButton>(dialog, v.*std::get<bool V::*>(f.Value) ? f.Control : f.Words->OffControl)
                ->setChecked(true);
            break;
        case K::Position:
        case K::FlightRows:
            // Passes the table's limits rather than the spin edit's current ones, which an earlier
            // value may have widened.
            Show(Control<QSpinBox>(dialog, f.Control), {f.Min, f.Max}, v.*std::get<int V::*>(f.Value));
            break;
        case K::Item:
            SetItemIndex(Items(dialog, f), v.*std::get<int V::*>(f.Value));
            break;
        case K::Codec: {
            // A codec the buttons do not name checks the first one.
            const QByteArray& codec = v.*std::get<QByteArray V::*>(f.Value);
            const char* shown = kSysSettingCodecs[0];
            for (const char* name : kSysSettingCodecs)
                if (codec == name) shown = name;
            Control<QRadioButton>(dialog, f.Control + QByteArray(shown))->setChecked(true);
            break;
        }
    }
}

}  // namespace

TfrmSysSetting::TfrmSysSetting(QWidget* parent) : TSingleWindow("frmSysSetting", "参数设置", parent) {
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName("RzPageControl1");
    // The order must match the contents array in BuildPages, and kVoucherPage is an index into it:
    // counting from 0, page 4 is "行程单".
    const char* const titles[] = {"用户设置", "网络",     "呼叫中心",  "外接来电", "行程单",
                                  "配送单",   "航空网站", "航空网站2", "支付窗"};
    for (int i = 0; i < int(pages.size()); ++i) {
        // Made without a parent; addTab hands the page over to the tab widget. It stays empty,
        // with just a layout, until BuildPages adds its contents.
        pages[i] = new QWidget;
        auto* layout = new QVBoxLayout(pages[i]);
        layout->setContentsMargins(0, 0, 0, 0);
        RzPageControl1->addTab(pages[i], Text(titles[i]));
    }
    RzPageControl1->setCurrentIndex(kVoucherPage);
    RzPageControl1->setUsesScrollButtons(false);  // all nine page tabs in sight

    btOk = new QPushButton(Text("确定"), this);
    btOk->setObjectName("btOk");
    btOk->setDefault(true);
    btCancel = new QPushButton(Text("取消"), this);
    btCancel->setObjectName("btCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzPageControl1);
    layout->addLayout(buttons);

    connect(btOk, &QPushButton::clicked, this, &TfrmSysSetting::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &TfrmSysSetting::btCancelClick);
    // BuildPages is handed over rather than called, so the constructor itself makes only the tabs
    // and the two buttons. Methods that need the other controls call MakeContents first.
    MakeContentsWhenShown([this] { BuildPages(); });
}

void TfrmSysSetting::BuildPages() {
    // One entry for each page, in the order of the tab titles. The two airline calls split the
    // groups as 0 to 5 and 6 to 10; between them they must cover the whole of AirlineGroups, since
    // the test buttons are connected for every group below.
    QWidget* const contents[] = {BuildUserPage(),        BuildProxyPage(),       BuildPhonePage(),
                                 BuildCallerPage(),      BuildVoucherPage(),     BuildDeliveryPage(),
                                 BuildAirlinePage(0, 6), BuildAirlinePage(6, 5), BuildPaymentPage()};
    for (int i = 0; i < int(pages.size()); ++i) pages[i]->layout()->addWidget(contents[i]);
    // The bars show the phone's volumes reported before they were made, without passing them back.
    if (pendingSpeakerVolume >= 0) ShowPhoneVolumes(pendingSpeakerVolume, pendingMicVolume);
    // Connecting has to come after the pending volumes are shown, because setValue emits
    // valueChanged and the handlers would send the volume to the phone.
    connect(TrackBarSpkVol, &QSlider::valueChanged, this, &TfrmSysSetting::TrackBarSpkVolChange);
    connect(TrackBarMicVol, &QSlider::valueChanged, this, &TfrmSysSetting::TrackBarMicVolChange);
    connect(btnClearIECache, &QPushButton::clicked, this, &TfrmSysSetting::btnClearIECacheClick);
    for (const TAirlineGroup& group : AirlineGroups)
        connect(group.Test, &QPushButton::clicked, this,
                [this, code = group.Code] { AirlineTestClick(code); });
    FormCreate();
}

void TfrmSysSetting::FormCreate() {
    // Undoes the hiding done in BuildUserPage. It runs last in BuildPages, when PanelUser exists;
    // without it the first tab would stay blank.
    PanelUser->raise();
    PanelUser->setVisible(true);
}

QWidget* TfrmSysSetting::BuildUserPage() {
    auto* page = new QWidget;
    PanelUser = Panel(page, "PanelUser");
    PanelUser->setVisible(false);  // made visible when the window is created

    cmbHost = new QComboBox(PanelUser);
    cmbHost->setObjectName("cmbHost");
    // Editable because the list is empty here, and because Show writes the stored host with
    // setEditText.
    cmbHost->setEditable(true);
    cmbHost->setMinimumContentsLength(24);
    edPort = Edit(PanelUser, "edPort");
    edUserID = Edit(PanelUser, "edUserID");
    edPasswd = PasswordEdit(PanelUser, "edPasswd");
    cbAutoConnect = Check(PanelUser, "cbAutoConnect", "在这台电脑上保存我的用户名、口令，自动登录");
    cbHideOnMinimize = Check(PanelUser, "cbHideOnMinimize", "最小化时隐藏");
    cbMsgAutoConnect = Check(PanelUser, "cbMsgAutoConnect", "自动登录消息");
    cbMsgAcceptNotice = Check(PanelUser, "cbMsgAcceptNotice", "接收系统提醒");
    auto* server = new QFormLayout;
    server->addRow(Text("连接服务器："), cmbHost);
    server->addRow(Text("端口："), edPort);
    server->addRow(Text("用户名："), edUserID);
    server->addRow(Text("口令："), edPasswd);
    server->addRow(cbAutoConnect);

    QGroupBox* browser = Group(PanelUser, "浏览器类型");
    // The two buttons share the group box as parent, and radio buttons exclude one another among
    // siblings. Moving one to another parent would let both be checked.
    rbIE = Radio(browser, "rbIE", "IE");
    rbFirefox = Radio(browser, "rbFirefox", "FireFox");
    auto* browserLayout = new QHBoxLayout(browser);
    browserLayout->addWidget(rbIE);
    browserLayout->addWidget(rbFirefox);

    QGroupBox* local = Group(PanelUser, "本地设置");
    cmbLocalHost = new QComboBox(local);
    cmbLocalHost->setObjectName("cmbLocalHost");
    cmbLocalHost->setEditable(true);
    cmbLocalHost->addItem("127.0.0.1");
    edLocalPort = Edit(local, "edLocalPort");
    edLocalUserID = Edit(local, "edLocalUserID");
    edLocalPasswd = PasswordEdit(local, "edLocalPasswd");
    cbIsLocal = Check(local, "cbIsLocal", "本地AV加速");
    auto* localLayout = new QFormLayout(local);
    localLayout->addRow(Text("地址："), cmbLocalHost);
    localLayout->addRow(Text("端口："), edLocalPort);
    localLayout->addRow(Text("用户名："), edLocalUserID);
    localLayout->addRow(Text("口令："), edLocalPasswd);
    localLayout->addRow(cbIsLocal);

    btnClearIECache = new QPushButton(Text("清除IE缓存"), PanelUser);
    btnClearIECache->setObjectName("btnClearIECache");

    auto* layout = new QVBoxLayout(PanelUser);
    layout->addLayout(server);
    layout->addWidget(cbHideOnMinimize);
    layout->addWidget(cbMsgAutoConnect);
    layout->addWidget(cbMsgAcceptNotice);
    layout->addWidget(browser);
    layout->addWidget(local);
    layout->addWidget(btnClearIECache, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

QWidget* TfrmSysSetting::BuildProxyPage() {
    auto* page = new QWidget;
    PanelProxy = Panel(page, "PanelProxy");
    edProxyServer = Edit(PanelProxy, "edProxyServer");
    edProxyPort = Edit(PanelProxy, "edProxyPort");
    edProxyUser = Edit(PanelProxy, "edProxyUser");
    edProxyPassword = PasswordEdit(PanelProxy, "edProxyPassword");
    // The captions' order fixes the meaning of the index: 0 is no proxy, 1 is HTTP and 2 is SOCK5.
    // Reordering them would change what a stored index selects.
    rgProxyType =
        RadioGroup(PanelProxy, "rgProxyType", "代理类型", {"不使用", "HTTP", "SOCK5"}, ProxyTypeItems);
    auto* fields = new QFormLayout;
    fields->addRow(Text("IP 地址："), edProxyServer);
    fields->addRow(Text("端口："), edProxyPort);
    fields->addRow(Text("用户名："), edProxyUser);
    fields->addRow(Text("口令："), edProxyPassword);
    auto* layout = new QVBoxLayout(PanelProxy);
    layout->addWidget(rgProxyType);
    layout->addLayout(fields);
    layout->addStretch();
    return page;
}

QWidget* TfrmSysSetting::BuildPhonePage() {
    auto* page = new QWidget;
    PanelPhone = Panel(page, "PanelPhone");
    edPhoneHost = Edit(PanelPhone, "edPhoneHost");
    edPhonePort = Edit(PanelPhone, "edPhonePort");
    edPhoneNumber = Edit(PanelPhone, "edPhoneNumber");
    edPhonePassword = PasswordEdit(PanelPhone, "edPhonePassword");
    edPhoneName = Edit(PanelPhone, "edPhoneName");
    edPhoneDialOutPrefix = Edit(PanelPhone, "edPhoneDialOutPrefix");
    cbPhoneAutoConnect = Check(PanelPhone, "cbPhoneAutoConnect", "自动登录座席");
    auto* fields = new QFormLayout;
    fields->addRow(Text("呼叫中心服务器地址："), edPhoneHost);
    fields->addRow(Text("端口："), edPhonePort);
    fields->addRow(Text("座席号："), edPhoneNumber);
    fields->addRow(Text("登录口令："), edPhonePassword);
    fields->addRow(Text("名称："), edPhoneName);
    fields->addRow(Text("外线前缀："), edPhoneDialOutPrefix);
    fields->addRow(cbPhoneAutoConnect);

    // The phone kind and the codec are separate choices.
    auto* kinds = new QWidget(PanelPhone);
    // Radio buttons exclude one another within one parent, so this pair gets a plain widget of its
    // own.
    rbPhoneTypeSIP = Radio(kinds, "rbPhoneTypeSIP", "SIP");
    rbPhoneTypeIAX = Radio(kinds, "rbPhoneTypeIAX", "IAX");
    auto* kindLayout = new QHBoxLayout(kinds);
    kindLayout->addWidget(rbPhoneTypeSIP);
    kindLayout->addWidget(rbPhoneTypeIAX);
    kindLayout->addStretch();

    QGroupBox* codec = Group(PanelPhone, "编码");
    // The part after "rbCodec" is what ReadField and ShowField add to the field's Control, so it
    // follows the codec's name and not the caption: the button captioned "iLIBC" is named with
    // ILIBC.
    rbCodecGSM = Radio(codec, "rbCodecGSM", "GSM");
    rbCodecILIBC = Radio(codec, "rbCodecILIBC", "iLIBC");
    rbCodecG711A = Radio(codec, "rbCodecG711A", "G711A");
    rbCodecG711U = Radio(codec, "rbCodecG711U", "G711U");
    auto* codecLayout = new QHBoxLayout(codec);
    for (QRadioButton* button : {rbCodecGSM, rbCodecILIBC, rbCodecG711A, rbCodecG711U})
        codecLayout->addWidget(button);

    QGroupBox* volume = Group(PanelPhone, "音量设置");
    TrackBarSpkVol = new QSlider(Qt::Horizontal, volume);
    TrackBarSpkVol->setObjectName("TrackBarSpkVol");
    TrackBarMicVol = new QSlider(Qt::Horizontal, volume);
    TrackBarMicVol->setObjectName("TrackBarMicVol");
    for (QSlider* bar : {TrackBarSpkVol, TrackBarMicVol}) {
        // Both bars use the same scale; the phone's own volume values are converted on the way in
        // and out.
        bar->setRange(0, kVolumePositions);
        bar->setTickPosition(QSlider::TicksBelow);
    }
    auto* volumeLayout = new QFormLayout(volume);
    volumeLayout->addRow("Speaker:", TrackBarSpkVol);
    volumeLayout->addRow(Text("话筒:"), TrackBarMicVol);

    auto* layout = new QVBoxLayout(PanelPhone);
    layout->addLayout(fields);
    layout->addWidget(kinds);
    layout->addWidget(codec);
    layout->addWidget(volume);
    layout->addStretch();
    return page;
}

QWidget* TfrmSysSetting::BuildCallerPage() {
    auto* page = new QWidget;
    PanelCaller = Panel(page, "PanelCaller");
    // Item 0 is the call centre, 1 the caller-ID device and 2 switches the function off. As with
    // the proxy type, the position is the value, so the order must stay.
    rgCaller = RadioGroup(PanelCaller, "rgCaller", "外接来电方式", {"呼叫中心方式", "来电通方式", "功能关闭"},
                          CallerItems);
    QGroupBox* http = Group(PanelCaller, "设置(兼容小太阳)");
    edLocalHttpServerPort = DigitsEdit(http, "edLocalHttpServerPort");
    // Kept for the stored values only.
    edCallerServer = Edit(http, "edCallerServer");
    edCallerPort = Edit(http, "edCallerPort");
    // Hidden explicitly because they are in no layout and would otherwise appear in the group's
    // corner. They remain children of the dialog, so they can still be found by name, filled and
    // read back.
    edCallerServer->hide();
    edCallerPort->hide();
    auto* httpLayout = new QFormLayout(http);
    httpLayout->addRow(Text("端口："), edLocalHttpServerPort);
    QGroupBox* udp = Group(PanelCaller, "设置(兼容华欣)");
    edHyperAgentUDPServerPort = DigitsEdit(udp, "edHyperAgentUDPServerPort");
    auto* udpLayout = new QFormLayout(udp);
    udpLayout->addRow(Text("端口："), edHyperAgentUDPServerPort);
    auto* layout = new QVBoxLayout(PanelCaller);
    layout->addWidget(rgCaller);
    layout->addWidget(http);
    layout->addWidget(udp);
    layout->addStretch();
    return page;
}

QWidget* TfrmSysSetting::BuildVoucherPage() {
    auto* page = new QWidget;
    PanelVoucher = Panel(page, "PanelVoucher");
    QGroupBox* position = Group(PanelVoucher, "打印位置（单位：0.1毫米）");
    // Positions are whole tenths of a millimetre: 25 in the box means 2.5 mm. The limits set here
    // are the starting ones; Show may widen them for a stored value outside them.
    seVoucherLeft = Spin(position, "seVoucherLeft", kVoucherLeftRange);
    seVoucherTop = Spin(position, "seVoucherTop", kVoucherTopRange);
    auto* positionLayout = new QFormLayout(position);
    positionLayout->addRow(Text("左 边 距         * 0.1毫米"), seVoucherLeft);
    positionLayout->addRow(Text("页顶空白         * 0.1毫米"), seVoucherTop);
    QGroupBox* paper = Group(PanelVoucher, "纸张（单位：0.1毫米）");
    // The paper sizes and ratios are line edits rather than spin edits, so they can be left empty
    // and carry no limits of their own while the agent types.
    edVoucherHeight = DigitsEdit(paper, "edVoucherHeight");
    edVoucherWidth = DigitsEdit(paper, "edVoucherWidth");
    edVoucherXRatio = DigitsEdit(paper, "edVoucherXRatio");
    edVoucherYRatio = DigitsEdit(paper, "edVoucherYRatio");
    auto* paperLayout = new QFormLayout(paper);
    paperLayout->addRow(Text("纸张高度         * 0.1毫米"), edVoucherHeight);
    paperLayout->addRow(Text("纸张宽度         * 0.1毫米"), edVoucherWidth);
    paperLayout->addRow(Text("调整比率X        %"), edVoucherXRatio);
    paperLayout->addRow(Text("调整比率Y        %"), edVoucherYRatio);
    cbVoucherPrintConfirm = Check(PanelVoucher, "cbVoucherPrintConfirm", "创建成功打印确认");
    cbVoucherPrintLine = Check(PanelVoucher, "cbVoucherPrintLine", "打印全部内容");
    auto* layout = new QVBoxLayout(PanelVoucher);
    layout->addWidget(position);
    layout->addWidget(paper);
    layout->addWidget(cbVoucherPrintConfirm);
    layout->addWidget(cbVoucherPrintLine);
    layout->addStretch();
    return page;
}

QWidget* TfrmSysSetting::BuildDeliveryPage() {
    auto* page = new QWidget;
    PanelDelivery = Panel(page, "PanelDelivery");
    QGroupBox* delivery = Group(PanelDelivery, "配送单设置");
    seDeTop = Spin(delivery, "seDeTop", kDeliveryOffsetRange);
    seDeLeft = Spin(delivery, "seDeLeft", kDeliveryOffsetRange);
    edDeWidth = DigitsEdit(delivery, "edDeWidth");
    edDeHeight = DigitsEdit(delivery, "edDeHeight");
    edDeliveryXRatio = DigitsEdit(delivery, "edDeliveryXRatio");
    // Kept for the stored value only, like its label.
    edDeliveryYRatio = Edit(delivery, "edDeliveryYRatio");
    edDeliveryYRatio->hide();
    // A spin edit in spite of its "ed" prefix, so its table entry must be of a kind that ReadField
    // and ShowField handle through QSpinBox.
    edDeFlightNum = Spin(delivery, "edDeFlightNum", kFlightNumRange);
    cbDePrintLine = Check(delivery, "cbDePrintLine", "打印表格线");
    cbDePrintStaticText = Check(delivery, "cbDePrintStaticText", "打印静态文字");
    auto* deliveryLayout = new QFormLayout(delivery);
    deliveryLayout->addRow(Text("页顶空白         * 0.1毫米"), seDeTop);
    deliveryLayout->addRow(Text("左 边 距         * 0.1毫米"), seDeLeft);
    deliveryLayout->addRow(Text("纸张宽度         * 0.1毫米"), edDeWidth);
    deliveryLayout->addRow(Text("纸张高度         * 0.1毫米"), edDeHeight);
    deliveryLayout->addRow(Text("调整比率X        %"), edDeliveryXRatio);
    deliveryLayout->addRow(Text("航段数"), edDeFlightNum);
    deliveryLayout->addRow(cbDePrintLine);
    deliveryLayout->addRow(cbDePrintStaticText);
    QGroupBox* car = Group(PanelDelivery, "租车配送单设置");
    // The captions repeat those of the group above; the Car in the object names keeps the two
    // pairs apart when fields are looked up by name.
    cbCarDePrintLine = Check(car, "cbCarDePrintLine", "打印表格线");
    cbCarDePrintStaticText = Check(car, "cbCarDePrintStaticText", "打印静态文字");
    auto* carLayout = new QVBoxLayout(car);
    carLayout->addWidget(cbCarDePrintLine);
    carLayout->addWidget(cbCarDePrintStaticText);
    auto* layout = new QVBoxLayout(PanelDelivery);
    layout->addWidget(delivery);
    layout->addWidget(car);
    layout->addStretch();
    return page;
}

QWidget* TfrmSysSetting::BuildAirlinePage(int first, int count) {
    // The test buttons as the airlines have them: CA 1, CZ 2, ZH 3, MU 4, HU 5, FM 6, KN 7, 3U 8, PN 9,
    // SC 10, HO 11.
    static const std::pair<const char*, int> kButtons[] = {{"CA", 1}, {"CZ", 2},  {"ZH", 3}, {"MU", 4},
                                                           {"HU", 5}, {"FM", 6},  {"KN", 7}, {"3U", 8},
                                                           {"PN", 9}, {"SC", 10}, {"HO", 11}};
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    // i runs over the shared group array, not over this page: the second page is called with first
    // 6 and count 5 and fills groups 6 to 10.
    for (int i = first; i < first + count; ++i) {
        TAirlineGroup& g = AirlineGroups[i];
        // The code is set here, not in the constructor, so a group's Code and its controls become
        // usable together.
        g.Code = kAirlineGroupCodes[i];
        const QByteArray code = g.Code;
        g.Group = Group(page, kAirlineGroupNames[i]);
        g.Group->setObjectName(QString::fromLatin1("gb" + code));
        g.User = Edit(g.Group, ("ed" + code + "User").constData());
        g.Pass = PasswordEdit(g.Group, ("ed" + code + "Pass").constData());
        g.PnrWinId = Edit(g.Group, ("ed" + code + "PNRWINID").constData());
        g.Test = new QPushButton(Text("测试"), g.Group);
        // Only the object name depends on this table. A code missing from it still gets a working
        // button, just without a name.
        for (const auto& [buttonCode, number] : kButtons)
            if (code == buttonCode) g.Test->setObjectName(QString("Button%1").arg(number));
        auto* fields = new QFormLayout(g.Group);
        fields->addRow(Text("用户名"), g.User);
        fields->addRow(Text("密码"), g.Pass);
        fields->addRow(Text("支付员"), g.PnrWinId);
        // The empty label keeps the button in the field column, in line with the edits above.
        fields->addRow(QString(), g.Test);
        const int n = i - first;
        // Two groups to a row, counted from the page's first: on the second page group 9 has n = 3
        // and goes to row 1, column 1.
        layout->addWidget(g.Group, n / 2, n % 2);
    }
    // Gives the spare height to the row below the last group. For 6 groups (6 + 1) / 2 is 3 and
    // for 5 it is also 3; rows 0 to 2 are in use both times.
    layout->setRowStretch((count + 1) / 2, 1);
    return page;
}

QWidget* TfrmSysSetting::BuildPaymentPage() {
    auto* page = new QWidget;
    // This page has no inner panel, so its edits are made directly on it.
    edChinaPayAccount = Edit(page, "edChinaPayAccount");
    edPNRWinHost = Edit(page, "edPNRWinHost");
    edPNRWinPort = Edit(page, "edPNRWinPort");
    auto* fields = new QFormLayout;
    fields->addRow(Text("汇付支付操作员号"), edChinaPayAccount);
    fields->addRow(Text("汇付窗地址"), edPNRWinHost);
    fields->addRow(Text("端口："), edPNRWinPort);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addStretch();
    return page;
}

// Collects what the controls hold now, without checking or trimming it. The pages must have been
// built, which is why callers make the contents or show the values first.
TSysSettingValues TfrmSysSetting::Values() const {
    TSysSettingValues v;
    for (const TSysSettingField& f : SysSettingFields()) ReadField(*this, f, v);
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineGroup& g = AirlineGroups[i];
        // The values' airline entries and the groups share one index, and ShowValues relies on the
        // same pairing. Here the code is copied along with the three texts.
        v.Airlines[i] = {g.Code, Gbk(g.User), Gbk(g.Pass), Gbk(g.PnrWinId)};
    }
    return v;
}

void TfrmSysSetting::ShowValues(const TSysSettingValues& v) {
    // Has to come before the loop, which looks controls up by name and would find none on unbuilt
    // pages.
    MakeContents();
    for (const TSysSettingField& f : SysSettingFields()) ShowField(*this, f, v);
    for (int i = 0; i < kAirlineCount; ++i) {
        const TAirlineGroup& g = AirlineGroups[i];
        Show(g.User, v.Airlines[i].User);
        Show(g.Pass, v.Airlines[i].Pass);
        Show(g.PnrWinId, v.Airlines[i].PnrWinId);
    }
}

void TfrmSysSetting::showEvent(QShowEvent* event) {
    TSingleWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Refilling the controls then would throw away what the agent has typed.
    if (!event->spontaneous()) FormShow();
}

void TfrmSysSetting::FormShow() {
    // The controls are refilled from the settings at each opening, so edits left behind by a
    // cancelled round do not come back. As an example of the read-back below, an unknown stored
    // codec checks the first button and the baseline then holds that first codec, so leaving it
    // alone does not count as a change.
    ShowValues(SysSettingValuesFrom(Setting));
    // Read back, so that what a control makes of a value it cannot show as it is counts as unchanged.
    shownValues = Values();
    // Without a handler for opening the test there is nothing for the buttons to do, so they are
    // greyed out. This is decided anew at each showing.
    for (const TAirlineGroup& g : AirlineGroups) g.Test->setEnabled(static_cast<bool>(OpenAirlineTest));
}

void TfrmSysSetting::ShowRefusal(const TSysSettingRefusal& refusal) {
    ShowMessageBox(this, QMessageBox::Warning, Text("错误"), GbkToQString(RefusalText(refusal)));
    // The refusal names its control by object name. If no such control is found, the message alone
    // has to do.
    auto* field = findChild<QWidget*>(QString::fromLatin1(refusal.Control));
    if (!field) return;
    // The field's page is brought to the front before the focus is set, since a field on a hidden
    // tab would not be visible to take it.
    for (int i = 0; i < RzPageControl1->count(); ++i)
        if (RzPageControl1->widget(i)->isAncestorOf(field)) RzPageControl1->setCurrentIndex(i);
    field->setFocus(Qt::OtherFocusReason);
    // Selecting the text lets the agent type a new value straight over the refused one.
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
}

void TfrmSysSetting::btOkClick() {
    MakeContents();
    TSysSettingTaken taken;
    TSysSettingRefusal refusal;
    // The baseline goes along with the current values so that fields the agent left alone can be
    // told from changed ones. A refusal ends here: the dialog stays open and neither ApplyTaken
    // nor the saving runs.
    if (!TakeSysSettingValues(Values(), shownValues, Setting, taken, refusal)) {
        ShowRefusal(refusal);
        return;
    }
    // The dialog closes only when the settings file was written. After a write error it stays
    // open, so "确定" can be pressed again.
    if (ApplyTaken(taken)) accept();
}

// Runs after the values have been taken into Setting, which it reads for the codec, the tray and
// the payment server. The running parts are updated first and the file is written last, so a write
// error returns false with the new values already in effect for this run. The services and
// callbacks may be unset; the step concerned is then skipped.
bool TfrmSysSetting::ApplyTaken(const TSysSettingTaken& taken) {
    const auto warn = [this](const QString& text) {
        ShowMessageBox(this, QMessageBox::Warning, Text("警告"), text);
    };
    // Acts only when the local mode is on; otherwise the session's AvMode is left as it was.
    if (taken.IsLocal) {
        if (TQKClientCmd* session = Services ? Services->ClientCmd() : nullptr) session->AvMode = 1;
        if (ShowAVMode) ShowAVMode();
    }
    if (taken.PhoneTypeChanged) warn(Text("更改座席类型需要关闭Tarnwick，重新启动程序!"));
    // Only a phone that is logged in is given the codec here.
    if (TVoipPhone* phone = CurrentPhone ? CurrentPhone() : nullptr; phone && phone->Logined)
        phone->SetCodec(Setting.PHONE_CODEC);
    if (taken.BrowserChanged) warn(Text("更改浏览器需要重新登录!"));
    // Every tray icon hides the window alike.
    if (HideOnMinimize) HideOnMinimize(Setting.HIDE_ON_MINIMIZE);
    if (taken.FlightNumDiffers) warn(Text("更改配送单模板要关闭Tarnwick，重新启动程序!"));
    // Handed over on every confirmation, whether or not the address was changed.
    if (TChinaPNR* gateway = Services ? Services->PNRWinConn() : nullptr)
        gateway->SetServer(Setting.PNRWIN_HOST, Setting.PNRWIN_PORT);
    // Becomes false when the file was written but could not keep the password. That is a different
    // outcome from the exception below: it leads to a warning at most, and the dialog still
    // closes.
    bool remembered = true;
    try {
        remembered = SaveSettings(kSettingsFileName, MainLog);
    } catch (const TIniWriteError& e) {
        // The log is optional, but the message box is shown either way, so the agent learns of the
        // failed write even without a log.
        if (MainLog) MainLog->WriteLine(e.what());
        ShowMessageBox(this, QMessageBox::Critical, Text("错误"), QString::fromLocal8Bit(e.what()));
        return false;
    }
    // The typed password is in effect for this run; only the file could not keep it.
    if (taken.PasswordTyped && !remembered)
        warn(Text("本机没有口令密钥，输入的口令只在本次运行中有效，不能保存到设置文件。\n"
                  "请把密钥写入文件 %1（或环境变量 QKCLIENT_CIPHER_KEY），再输入一次口令。")
                 .arg(ClientPath("QKClient.key")));
    return true;
}

void TfrmSysSetting::btCancelClick() {
    reject();
}

void TfrmSysSetting::TrackBarSpkVolChange() {
    // Takes effect as the bar moves, without waiting for "确定", and btCancelClick does not put the
    // old volume back. With no phone only the bar moves.
    if (TVoipPhone* phone = CurrentPhone ? CurrentPhone() : nullptr)
        phone->SetSpeakerVolume(TVoipPhone::PositionToVolume(TrackBarSpkVol->value()));
}

void TfrmSysSetting::TrackBarMicVolChange() {
    if (TVoipPhone* phone = CurrentPhone ? CurrentPhone() : nullptr)
        phone->SetMicVolume(TVoipPhone::PositionToVolume(TrackBarMicVol->value()));
}

void TfrmSysSetting::ShowPhoneVolumes(int speakerVolume, int micVolume) {
    // The two bars are made together in BuildPhonePage, so testing one is enough. Until then only
    // the latest report is kept, and BuildPages shows it if the speaker volume is not negative.
    if (!TrackBarSpkVol) {
        pendingSpeakerVolume = speakerVolume;
        pendingMicVolume = micVolume;
        return;
    }
    // Once the bars are connected, a changed position emits valueChanged and its handler passes
    // that position's volume on to the phone. An unchanged position emits nothing.
    TrackBarSpkVol->setValue(TVoipPhone::VolumeToPosition(speakerVolume));
    TrackBarMicVol->setValue(TVoipPhone::VolumeToPosition(micVolume));
}

void TfrmSysSetting::btnClearIECacheClick() {
    ClearIECache();
}

// Takes just the airline accounts, so that a test uses what is typed in the dialog at that moment.
// False means an account was refused and the agent has already been shown which field. It does not
// go on to ApplyTaken, so the running parts are left alone.
bool TfrmSysSetting::SaveAirLine() {
    MakeContents();
    TSysSettingRefusal refusal;
    if (TakeAirlineAccounts(Values(), shownValues, Setting, refusal)) return true;
    ShowRefusal(refusal);
    return false;
}

void TfrmSysSetting::AirlineTestClick(const QByteArray& code) {
    // The opener is tested first, so no accounts are taken when no test can follow. A refused
    // account keeps the dialog open at the field in question.
    if (!OpenAirlineTest || !SaveAirLine()) return;
    // The shop opens behind the dialog, so the dialog goes first; its other edits are not taken.
    reject();
    OpenAirlineTest(code);
}
