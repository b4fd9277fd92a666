#pragma once

#include "console/ui/console/SingleWindow.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The about box: the product picture, the product and contact lines and the running client's version.
class TfrmAbout : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    void Button1Click();

private:
    void FormCreate();
};

extern TfrmAbout* frmAbout;
