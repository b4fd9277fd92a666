#pragma once

#include <QMessageBox>
#include <QString>

// A message box the program showed, as a window fixture recorded it.
struct TShownBox {
    QMessageBox::Icon Icon;
    QString Caption;
    QString Text;
};
