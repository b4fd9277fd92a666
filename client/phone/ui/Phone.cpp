/*
 * Builds the seat's call window and turns its buttons into requests to the phone. Control runs
 * both ways: the click handlers fetch the phone from the desk at each use and do nothing while
 * there is none, and BindToDesk fills the desk's link with closures through which phone events
 * change the pad. The two directions meet in the waiting list, where events add and remove entries
 * while answer and reject take the selected one. BindToDesk must therefore run before any button
 * can reach a phone.
 */
#include "phone/ui/Phone.h"

#include "console/base/Gbk.h"
#include "console/base/MainImageIndex.h"
#include "console/base/Utf8Text.h"
#include "phone/VoipPhone.h"
#include "phone/ui/PhoneDesk.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TfrmPhone* frmPhone = nullptr;

namespace {

}  // namespace

TfrmPhone::TfrmPhone(QWidget* parent) : TSingleWindow("frmPhone", "", parent) {
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(378, 301);
    // A companion of the main window: closing the main window ends the program with the pad open.
    setAttribute(Qt::WA_QuitOnClose, false);

    grpPhone = new QGroupBox(Text("电话"), this);
    grpPhone->setObjectName("grpPhone");
    // Disabling the box greys every control inside it but keeps each child's own flag. When
    // SetSeatEnabled turns the box on, dial, answer and reject stay off until their own conditions
    // are met.
    grpPhone->setEnabled(false);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(grpPhone);
    auto* grid = new QGridLayout(grpPhone);

    lCallIn = new QLabel(grpPhone);
    lCallIn->setObjectName("lCallIn");
    lCallIn->setStyleSheet("color: red");
    lCallIn->setFixedSize(340, 20);
    grid->addWidget(lCallIn, 0, 0, 1, 5);

    edPhoneNo = new QLineEdit(grpPhone);
    edPhoneNo->setObjectName("edPhoneNo");
    grid->addWidget(edPhoneNo, 1, 0, 1, 3);
    // textChanged also fires when code changes the text, so keypad presses and DialNumber enable
    // dialling just as typing does.
    connect(edPhoneNo, &QLineEdit::textChanged, this, [this] { edPhoneNoChange(); });

    const char* const keys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "*", "#"};
    const char* const names[12] = {"BtnDial1", "BtnDial2", "BtnDial3",    "BtnDial4",
                                   "BtnDial5", "BtnDial6", "BtnDial7",    "BtnDial8",
                                   "BtnDial9", "BtnDial0", "BtnDialStar", "BtnDialNo"};
    // The order of the keys is relied on elsewhere: the handset code finds "0" at index 9, "*" at
    // 10 and "#" at 11. The grid is filled three to a row from row 2, so index 10 lands in row 2 +
    // 10 / 3 = 5, column 10 % 3 = 1.
    for (int i = 0; i < 12; ++i) {
        auto* key = new QPushButton(QString::fromLatin1(keys[i]), grpPhone);
        key->setObjectName(names[i]);
        grid->addWidget(key, 2 + i / 3, i % 3);
        connect(key, &QPushButton::clicked, this, [this, key] { BtnDial1Click(key); });
        DialKeys[i] = key;
    }

    auto button = [this](QPushButton*& target, const char* name, const char* caption, int row, int column,
                         void (TfrmPhone::*handler)()) {
        target = new QPushButton(Text(caption), grpPhone);
        target->setObjectName(name);
        static_cast<QGridLayout*>(grpPhone->layout())->addWidget(target, row, column);
        connect(target, &QPushButton::clicked, this, handler);
    };
    button(BtnDial, "BtnDial", "拨号", 1, 3, &TfrmPhone::BtnDialClick);
    button(BtnHangUp, "BtnHangUp", "挂断", 1, 4, &TfrmPhone::BtnHangUpClick);
    button(btnAcceptCall, "btnAcceptCall", "接听", 2, 3, &TfrmPhone::btnAcceptCallClick);
    button(btnRejectCall, "btnRejectCall", "拒绝", 2, 4, &TfrmPhone::btnRejectCallClick);
    button(btnGetPhone, "btnGetPhone", "抢线", 3, 3, &TfrmPhone::btnGetPhoneClick);
    button(btnTransfer, "btnTransfer", "转接", 3, 4, &TfrmPhone::btnTransferClick);
    BtnDial->setEnabled(false);
    btnAcceptCall->setEnabled(false);
    btnRejectCall->setEnabled(false);

    lbIncomingCall = new QListWidget(grpPhone);
    lbIncomingCall->setObjectName("lbIncomingCall");
    grid->addWidget(lbIncomingCall, 4, 3, 2, 2);
}

// The hooks are written into the desk's own link and hold a plain pointer to this window, so the
// window must live as long as the desk may call them.
void TfrmPhone::BindToDesk(IPhoneDesk& desk) {
    this->desk = &desk;
    TDialPadLink& link = desk.DialPadLink();
    link.Show = [this](const QString& caption) {
        setWindowTitle(caption);
        show();
    };
    link.Hide = [this] { hide(); };
    link.SetStatus = [this](const QString& text) { SetStatus(text); };
    link.SetSeatEnabled = [this](bool signedIn) { grpPhone->setEnabled(signedIn); };
    link.AddIncomingCall = [this](const QByteArray& number, const QByteArray& callId) {
        AddIncomingCall(number, callId);
    };
    link.RemoveIncomingCall = [this](const QByteArray& callId) { return RemoveIncomingCall(callId); };
    link.ClearIncomingCalls = [this] { lbIncomingCall->clear(); };
    link.WaitingCallCount = [this] { return lbIncomingCall->count(); };
    link.SetAnswerEnabled = [this](bool enabled) {
        btnAcceptCall->setEnabled(enabled);
        btnRejectCall->setEnabled(enabled);
    };
    // Dial stays off after this until the number's text changes, because edPhoneNoChange is the
    // one place that turns it on.
    link.CallBusy = [this] {
        btnAcceptCall->setEnabled(false);
        btnRejectCall->setEnabled(false);
        BtnDial->setEnabled(false);
    };
    link.DialNumber = [this](const QByteArray& number) { DialNumber(number); };
}

void TfrmPhone::SetStatus(const QString& text) {
    lCallIn->setText(text);
}

void TfrmPhone::ShowPhoneImage(int imageIndex) {
    if (desk) desk->SetPhoneImage(imageIndex);
}

TVoipPhone* TfrmPhone::Phone() const {
    return desk ? desk->Phone() : nullptr;
}

// The call id travels as item data, so number and id cannot drift apart when entries are removed.
// Each arrival puts the selection back on the first entry, so answer takes the longest-waiting
// call unless the agent picks another.
void TfrmPhone::AddIncomingCall(const QByteArray& number, const QByteArray& callId) {
    auto* item = new QListWidgetItem(GbkToQString(number));
    item->setData(Qt::UserRole, callId);
    lbIncomingCall->addItem(item);
    lbIncomingCall->setCurrentRow(0);
}

// An index outside the list yields an empty id, since item() returns null there.
QByteArray TfrmPhone::IncomingCallId(int index) const {
    const QListWidgetItem* item = lbIncomingCall->item(index);
    return item ? item->data(Qt::UserRole).toByteArray() : QByteArray();
}

std::optional<QByteArray> TfrmPhone::RemoveIncomingCall(const QByteArray& callId) {
    for (int i = 0; i < lbIncomingCall->count(); ++i) {
        if (IncomingCallId(i) != callId) continue;
        // The number is read first because RemoveIncomingCallAt deletes the entry. Only the first
        // entry with the id is removed.
        const QByteArray number = QStringToGbk(lbIncomingCall->item(i)->text());
        RemoveIncomingCallAt(i);
        return number;
    }
    return std::nullopt;
}

void TfrmPhone::RemoveIncomingCallAt(int index) {
    // takeItem hands ownership to the caller, so the entry has to be deleted here.
    delete lbIncomingCall->takeItem(index);
    // The calls still waiting can be answered at once.
    if (lbIncomingCall->count() > 0 && lbIncomingCall->currentRow() < 0) lbIncomingCall->setCurrentRow(0);
}

void TfrmPhone::DialNumber(const QByteArray& number) {
    show();
    raise();
    activateWindow();
    edPhoneNo->setText(GbkToQString(number));
    // Calls the handler itself instead of clicking the button. Setting the same number again fires
    // no textChanged, so the button could still be off from the last call and would swallow a
    // click.
    BtnDialClick();
}

// Tries right, left, below and above in that order and takes the first place where the window's
// whole frame fits. QRect::right() is the last pixel inside, hence the + 1: a pad 400 wide at x
// 100 ends at 499 and the window goes to 500.
void TfrmPhone::PlaceBeside(QWidget* window) const {
    if (!window || !isVisible() || !window->frameGeometry().intersects(frameGeometry())) return;
    const QRect pad = frameGeometry();
    const QRect frame = window->frameGeometry();
    const QRect room = screen() ? screen()->availableGeometry() : QRect();
    const QList<QPoint> places = {{pad.right() + 1, pad.top()},
                                  {pad.left() - frame.width(), pad.top()},
                                  {pad.left(), pad.bottom() + 1},
                                  {pad.left(), pad.top() - frame.height()}};
    for (const QPoint& place : places) {
        if (room.isValid() && !room.contains(QRect(place, frame.size()))) continue;
        window->move(place);
        return;
    }
    // No side has room for the whole window: the right-hand side, moved back onto the screen.
    QPoint place = places.first();
    // On a screen from 0 to 1919, a window 800 wide goes to 1919 + 1 - 800 = 1120. One wider than
    // the screen would get a negative x, and max keeps its left edge in sight. Only x is adjusted;
    // the top stays level with the pad's.
    if (room.isValid()) place.setX(std::max(room.left(), room.right() + 1 - frame.width()));
    window->move(place);
}

// One press does two jobs: it sends the tone to the phone and appends the character to the number
// field, which works without a phone too.
void TfrmPhone::BtnDial1Click(QPushButton* key) {
    if (Phone()) Phone()->SendDTMF(key->text().toLatin1());
    edPhoneNo->setText(edPhoneNo->text() + key->text());
}

void TfrmPhone::edPhoneNoChange() {
    BtnDial->setEnabled(true);
}

void TfrmPhone::BtnDialClick() {
    if (Phone()) Phone()->Dial(QStringToGbk(edPhoneNo->text()));
}

void TfrmPhone::BtnHangUpClick() {
    if (!Phone()) return;
    Phone()->HangUp();
    // The status is written here because phoneHangUped leaves the line alone after a local
    // hang-up.
    SetStatus(GbkToQString(Phone()->RemoteNumber) + Text("-我方挂断"));
    ShowPhoneImage(ImageIndex::SeatSignedIn);
    btnAcceptCall->setEnabled(false);
    btnRejectCall->setEnabled(false);
    BtnDial->setEnabled(false);
}

void TfrmPhone::btnAcceptCallClick() {
    const int index = lbIncomingCall->currentRow();
    if (index < 0 || !Phone()) return;
    // Answer takes no argument; the call it acts on is chosen by setting CallId first. The id must
    // be read before the entry is removed below.
    Phone()->CallId = IncomingCallId(index);
    Phone()->Answer();
    RemoveIncomingCallAt(index);
    // The hook is empty until InstallUSBHandsets sets it, and calling an empty std::function
    // throws.
    if (SetUSBHandsetRing) SetUSBHandsetRing(false);
}

void TfrmPhone::btnRejectCallClick() {
    const int index = lbIncomingCall->currentRow();
    if (index < 0 || !Phone()) return;
    Phone()->CallId = IncomingCallId(index);
    Phone()->Reject();
    // The entry still supplies the number here, so this must come before its removal.
    SetStatus(lbIncomingCall->item(index)->text() + Text("-未接"));
    RemoveIncomingCallAt(index);
    // Another call still waiting keeps answer, reject and the rings.
    if (lbIncomingCall->count() > 0) return;
    ShowPhoneImage(ImageIndex::SeatSignedIn);
    btnAcceptCall->setEnabled(false);
    btnRejectCall->setEnabled(false);
    if (SetUSBHandsetRing) SetUSBHandsetRing(false);
}

void TfrmPhone::btnGetPhoneClick() {
    if (Phone()) Phone()->Dial("*77");
}

// Sends the number as tones, with one "#" in front: "8012" and "#8012" both go out as #, 8, 0, 1,
// 2, one SendDTMF call each. An empty field sends nothing.
void TfrmPhone::btnTransferClick() {
    QByteArray digits = QStringToGbk(edPhoneNo->text());
    if (digits.isEmpty() || !Phone()) return;
    if (!digits.startsWith('#')) digits.prepend('#');
    for (char digit : digits) Phone()->SendDTMF(QByteArray(1, digit));
}
