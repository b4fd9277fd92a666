#pragma once

#include "console/ui/console/SingleWindow.h"

#include <QImage>
#include <QList>
#include <QPointer>

class QLabel;
class QToolButton;
class TChatTabSheet;

// The emoticon picker: every face of the image list as a button; a click sets the face of the chat tab
// that opened the picker last and hides the picker.
class TfrmFace : public TSingleWindow {
    Q_OBJECT
public:
    explicit TfrmFace(QWidget* parent = nullptr);

    // Shows the picker for the tab's face button.
    void OpenFor(TChatTabSheet* tab);
    void ButtonClick(QToolButton* button);

    static constexpr int kFaceCount = 57;
    static constexpr int kMaxButtons = 60;
    static constexpr int kFaceSize = 50;

    QLabel* RzFormShape1 = nullptr;
    // Picture 0 means no face.
    QList<QImage> ImageListFace;
    QList<QToolButton*> FaceButtons;
    QPointer<TChatTabSheet> FaceTarget;
};

extern TfrmFace* frmFace;
