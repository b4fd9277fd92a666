#pragma once

#include "console/ui/console/SingleWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The check-code window: shows the verification picture and takes the code the agent reads from it. Lives
// for the whole run and is only shown and hidden; the code box keeps its text from one exchange to the next.
// It hides itself after CHECKCODE_SHOWTIME and counts the seconds down meanwhile.
class TfrmShowChkCode : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmShowChkCode(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* edChkCode = nullptr;
    QLabel* lSeconds = nullptr;
    QLabel* ImageEtermCode = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer* TimerShow = nullptr;
    QTimer* TimerSeconds = nullptr;

    void FormCreate();
    void FormShow();
    void FormHide();
    void TimerShowTimer();
    void TimerSecondsTimer();
    void Button1Click();

signals:
    // The window was hidden, whichever way: the code is confirmed or the time is up.
    void Hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

extern TfrmShowChkCode* frmShowChkCode;
