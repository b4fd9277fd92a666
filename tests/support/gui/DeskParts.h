#pragma once

#include "app/ClientServices.h"
#include "app/Main.h"

#include <QApplication>
#include <QString>
#include <QWidget>

// The program's desk among the top-level windows, or null while there is none.
inline TfrmMain* Desk() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* desk = qobject_cast<TfrmMain*>(window)) return desk;
    return nullptr;
}

// A part of a desk (widget, menu item, timer, tray icon or helper) by its object name; null when it has none.
template <typename T>
T* DeskPart(const QObject& desk, const char* name) {
    return desk.findChild<T*>(QString::fromLatin1(name));
}

// The same part of the program's desk.
template <typename T>
T* DeskPart(const char* name) {
    const TfrmMain* desk = Desk();
    return desk ? DeskPart<T>(*desk, name) : nullptr;
}

// The desk's owner of the session and the browsers.
inline TClientServices& Services() {
    return Desk()->Services();
}
