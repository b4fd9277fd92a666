#pragma once

#include <QByteArray>
#include <QList>

// A control of a form as the panel walker sees it, without any widget: what it is, where it sits in its
// parent (form pixels), its font and its text. Slip windows describe their panels in this shape.
struct TFormControl {
    // Panel means exactly a plain panel; a class derived from one is Other.
    enum class TKind { Panel, Label, Edit, Memo, Other };

    TKind Kind = TKind::Other;
    QByteArray Name;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool Visible = true;
    QByteArray FontName;  // GBK
    int FontSize = 0;     // points
    int FontHeight = 0;   // form pixels; negative when given as character height
    QByteArray Text;      // caption of a label, text of an edit or memo (GBK)
    QList<TFormControl> Children;
};
