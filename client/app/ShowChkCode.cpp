/*
 * Shows a check-code picture with an input box and a seconds countdown in a small window that
 * stays on top. Showing it centres it and starts the countdown; the button or TimerShow hides it.
 * Each way of hiding ends in hideEvent, which stops the countdown and emits Hidden, so a listener
 * needs just that one signal.
 */
#include "app/ShowChkCode.h"

#include "console/settings/GlobalSetting.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TfrmShowChkCode* frmShowChkCode = nullptr;

namespace {

constexpr int kSecondsInterval = 1000;

}  // namespace

TfrmShowChkCode::TfrmShowChkCode(QWidget* parent) : TSingleWindow("frmShowChkCode", "图片识别", parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    Label1 = new QLabel(QString::fromUtf8("验证码："), this);
    Label1->setObjectName("Label1");
    edChkCode = new QLineEdit(this);
    edChkCode->setObjectName("edChkCode");
    lSeconds = new QLabel("10", this);
    lSeconds->setObjectName("lSeconds");
    QFont secondsFont = lSeconds->font();
    secondsFont.setPixelSize(16);
    lSeconds->setFont(secondsFont);
    QPalette secondsPalette = lSeconds->palette();
    secondsPalette.setColor(QPalette::WindowText, Qt::red);
    lSeconds->setPalette(secondsPalette);
    ImageEtermCode = new QLabel(this);
    ImageEtermCode->setObjectName("ImageEtermCode");
    ImageEtermCode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Button1 = new QPushButton(QString::fromUtf8("确认"), this);
    Button1->setObjectName("Button1");
    // Enter in the code box presses this button.
    Button1->setDefault(true);

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(Label1);
    codeRow->addWidget(edChkCode);
    codeRow->addWidget(lSeconds);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(codeRow);
    layout->addWidget(ImageEtermCode, 0, Qt::AlignCenter);
    layout->addWidget(Button1, 0, Qt::AlignCenter);
    // The window follows its contents' size, so it grows or shrinks with the picture, and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TimerShow = new QTimer(this);
    TimerShow->setObjectName("TimerShow");
    TimerSeconds = new QTimer(this);
    TimerSeconds->setObjectName("TimerSeconds");
    TimerSeconds->setInterval(kSecondsInterval);
    connect(TimerShow, &QTimer::timeout, this, &TfrmShowChkCode::TimerShowTimer);
    connect(TimerSeconds, &QTimer::timeout, this, &TfrmShowChkCode::TimerSecondsTimer);
    connect(Button1, &QPushButton::clicked, this, &TfrmShowChkCode::Button1Click);
    FormCreate();
}

void TfrmShowChkCode::FormCreate() {
    // Read at construction, so Setting must be loaded before the window is made.
    TimerShow->setInterval(Setting.CHECKCODE_SHOWTIME);
}

void TfrmShowChkCode::FormShow() {
    // The setting is in milliseconds: 10000 shows as 10. Division drops any part of a second.
    lSeconds->setText(QString::number(Setting.CHECKCODE_SHOWTIME / 1000));
    TimerSeconds->start();
}

void TfrmShowChkCode::FormHide() {
    TimerSeconds->stop();
}

void TfrmShowChkCode::TimerShowTimer() {
    hide();
}

void TfrmShowChkCode::TimerSecondsTimer() {
    // The label's text is the counter itself, so it must hold a plain number.
    lSeconds->setText(QString::number(lSeconds->text().toInt() - 1));
}

void TfrmShowChkCode::Button1Click() {
    hide();
}

void TfrmShowChkCode::showEvent(QShowEvent* event) {
    TSingleWindow::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window; they
    // must not recentre it or restart the countdown.
    if (event->spontaneous()) return;
    // Centre minus half the window: a 300 by 200 window on a 1920 by 1080 area at the origin moves
    // to 810, 440.
    if (const QScreen* current = screen()) move(current->availableGeometry().center() - rect().center());
    FormShow();
}

void TfrmShowChkCode::hideEvent(QHideEvent* event) {
    TSingleWindow::hideEvent(event);
    // Minimising is no answer to the picture, so Hidden is not emitted for it.
    if (event->spontaneous()) return;
    FormHide();
    emit Hidden();
}
