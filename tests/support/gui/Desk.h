#pragma once

#include "app/ClientServices.h"
#include "app/Main.h"

#include <QApplication>
#include <QWidget>

// The program's desk among the top-level windows, or null while there is none.
inline TfrmMain* Desk() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* desk = qobject_cast<TfrmMain*>(window)) return desk;
    return nullptr;
}

// The desk's owner of the session and the browsers.
inline TClientServices& Services() {
    return Desk()->Services();
}
