/*
 * Shows the faces as a grid of buttons and gives the chosen index to the tab that opened the
 * picker. Picture loads each image at its first use into one list for the whole program, and both
 * the buttons and the chat tabs, through TChatTabSheet::FaceImage, draw from it. ButtonClick takes
 * a button's place in FaceButtons as the face index, so that list must keep the order of the
 * pictures.
 */
#include "chat/ui/Face.h"

#include "chat/ui/ChatTabSheet.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

TfrmFace* frmFace = nullptr;

namespace {

QList<QImage>& LoadedPictures() {
    static QList<QImage> pictures(TfrmFace::kFaceCount);
    return pictures;
}

}  // namespace

QImage TfrmFace::Picture(int index) {
    if (index < 0 || index >= kFaceCount) return QImage();
    QImage& picture = LoadedPictures()[index];
    // A null image stands for one not loaded yet, so a picture that fails to load is tried again
    // at the next call.
    if (picture.isNull()) {
        // The number is padded to two digits: index 7 reads face07.png.
        picture.load(QString(":/faces/face%1.png").arg(index, 2, 10, QChar('0')));
        // In the format a pixmap keeps, the buttons' icons share the pictures instead of holding copies.
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return picture;
}

const QList<QImage>& TfrmFace::Pictures() {
    for (int i = 0; i < kFaceCount; ++i) Picture(i);
    return LoadedPictures();
}

TfrmFace::TfrmFace(QWidget* parent) : TSingleWindow("frmFace", "", parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(510, 310);
    RzFormShape1 = new QLabel(this);
    RzFormShape1->setObjectName("RzFormShape1");
    RzFormShape1->setGeometry(0, 0, 502, 283);
    RzFormShape1->setStyleSheet("background: #f4f1e6; border: 1px solid #a0a0a0;");
    for (int i = 0; i < kFaceCount && i < kMaxButtons; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString("Face%1").arg(i));
        // Ten buttons to a row: number 23 is in column 3 of row 2, at x = 5 + 150 and y = 5 + 100.
        button->setGeometry(5 + kFaceSize * (i % 10), 5 + kFaceSize * (i / 10), kFaceSize, kFaceSize);
        button->setAutoRaise(true);
        button->setIconSize(QSize(kFaceSize - 8, kFaceSize - 8));
        connect(button, &QToolButton::clicked, this, [this, button] { ButtonClick(button); });
        FaceButtons << button;
    }
    // The chat tabs draw their faces from the pictures; an index beyond them draws nothing.
    TChatTabSheet::FaceImage = [](int index) { return Picture(index); };
    // The buttons get their faces the first time the picker is shown.
    MakeContentsWhenShown([this] {
        const QList<QImage>& pictures = Pictures();
        for (int i = 0; i < FaceButtons.size() && i < pictures.size(); ++i)
            FaceButtons[i]->setIcon(QIcon(QPixmap::fromImage(pictures[i])));
    });
}

void TfrmFace::OpenFor(TChatTabSheet* tab) {
    FaceTarget = tab;
    show();
    raise();
}

void TfrmFace::ButtonClick(QToolButton* button) {
    const int index = FaceButtons.indexOf(button);
    // FaceTarget turns null by itself when the tab is deleted while the picker is open; the click
    // then only hides the picker.
    if (index >= 0 && FaceTarget) FaceTarget->SetFaceIndex(index);
    hide();
}
