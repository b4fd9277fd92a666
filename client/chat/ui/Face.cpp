#include "chat/ui/Face.h"

#include "chat/ui/ChatTabSheet.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

TfrmFace* frmFace = nullptr;

TfrmFace::TfrmFace(QWidget* parent) : TSingleWindow("frmFace", "", parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(510, 310);
    RzFormShape1 = new QLabel(this);
    RzFormShape1->setObjectName("RzFormShape1");
    RzFormShape1->setGeometry(0, 0, 502, 283);
    RzFormShape1->setStyleSheet("background: #f4f1e6; border: 1px solid #a0a0a0;");
    for (int i = 0; i < kFaceCount; ++i) {
        QImage face(QString(":/faces/face%1.png").arg(i, 2, 10, QChar('0')));
        // In the format a pixmap keeps, the buttons' icons share the pictures instead of holding copies.
        face.convertTo(QImage::Format_ARGB32_Premultiplied);
        ImageListFace << face;
    }
    for (int i = 0; i < ImageListFace.size() && i < kMaxButtons; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString("Face%1").arg(i));
        button->setGeometry(5 + kFaceSize * (i % 10), 5 + kFaceSize * (i / 10), kFaceSize, kFaceSize);
        button->setAutoRaise(true);
        button->setIconSize(QSize(kFaceSize - 8, kFaceSize - 8));
        button->setIcon(QIcon(QPixmap::fromImage(ImageListFace[i])));
        connect(button, &QToolButton::clicked, this, [this, button] { ButtonClick(button); });
        FaceButtons << button;
    }
    // The chat tabs draw their faces from this list; an index beyond it draws nothing.
    TChatTabSheet::FaceImage = [list = ImageListFace](int index) {
        return index >= 0 && index < list.size() ? list[index] : QImage();
    };
}

void TfrmFace::OpenFor(TChatTabSheet* tab) {
    FaceTarget = tab;
    show();
    raise();
}

void TfrmFace::ButtonClick(QToolButton* button) {
    const int index = FaceButtons.indexOf(button);
    if (index >= 0 && FaceTarget) FaceTarget->SetFaceIndex(index);
    hide();
}
