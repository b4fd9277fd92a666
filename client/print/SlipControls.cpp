/*
 * Makes the controls a slip's panel is built from and finds them again by name in the finished
 * tree.
 */
#include "print/SlipControls.h"

#include "console/base/Gbk.h"

TFormControl MakeSlipControl(TFormControl::TKind kind, const QByteArray& name, int left, int top, int width,
                             int height, const char* text, int fontSize, int fontHeight) {
    TFormControl control;
    control.Kind = kind;
    control.Name = name;
    control.Left = left;
    control.Top = top;
    control.Width = width;
    control.Height = height;
    control.FontName = Utf8ToGbk("宋体");
    control.FontSize = fontSize;
    control.FontHeight = fontHeight;
    control.Text = Utf8ToGbk(text);
    return control;
}

// Searches depth first, a control before its children, so with duplicate names the first in child
// order wins. The pointer leads into the tree itself: changing a Children list can leave it
// dangling.
TFormControl* FindSlipControl(TFormControl& root, const QByteArray& name) {
    if (root.Name == name) return &root;
    for (TFormControl& child : root.Children)
        if (TFormControl* found = FindSlipControl(child, name)) return found;
    return nullptr;
}

bool HoldsValue(const TFormControl& control) {
    return control.Kind == TFormControl::TKind::Edit || control.Kind == TFormControl::TKind::Memo;
}
