#pragma once

#include "print/FormControl.h"

#include <QByteArray>

// What the delivery and car-rental slips build their panels from: controls in the slips' face (宋体, 9
// points unless told), looked up by name in a panel's tree.

// text is UTF-8 and kept as GBK.
TFormControl MakeSlipControl(TFormControl::TKind kind, const QByteArray& name, int left, int top, int width,
                             int height, const char* text = "", int fontSize = 9, int fontHeight = -12);
// The control of a name in the tree of root (root included), or null.
TFormControl* FindSlipControl(TFormControl& root, const QByteArray& name);
// An edit or a memo: a control that holds a value of the order.
bool HoldsValue(const TFormControl& control);
