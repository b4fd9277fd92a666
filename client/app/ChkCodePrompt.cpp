#include "app/ChkCodePrompt.h"

#include "app/ShowChkCode.h"
#include "console/base/Gbk.h"

#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

bool TChkCodePrompt::AskCheckCode(const QString& pictureFile, QByteArray& code) {
    TfrmShowChkCode* window = frmShowChkCode;
    if (!window) return false;
    // The server chooses the picture format; the ".bmp" name says nothing about it.
    QPixmap picture;
    if (!picture.load(pictureFile)) return false;
    window->ImageEtermCode->setPixmap(picture);
    window->ImageEtermCode->adjustSize();

    window->TimerShow->start();
    window->show();
    // Other windows stay usable meanwhile; the session's busy guard keeps a second relay out.
    QEventLoop wait;
    QObject::connect(window, &TfrmShowChkCode::Hidden, &wait, &QEventLoop::quit);
    if (window->isVisible()) wait.exec();
    window->TimerShow->stop();
    code = QStringToGbk(window->edChkCode->text());
    return true;
}
