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

    // The faces' pictures, each loaded the first time it is needed (the picker shown, a face drawn in a
    // chat tab): all of them hold half a megabyte that an agent who sends no faces never needs. Picture 0
    // means no face; an index beyond them has none.
    static QImage Picture(int index);
    static const QList<QImage>& Pictures();

    QLabel* RzFormShape1 = nullptr;
    QList<QToolButton*> FaceButtons;
    QPointer<TChatTabSheet> FaceTarget;
};

extern TfrmFace* frmFace;
