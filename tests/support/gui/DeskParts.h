#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// The program's desk among the top-level windows, or null while there is none. Found by its class name, so
// a test that only looks at the desk's parts needs none of the desk's headers (support/gui/Desk.h gives the
// desk as its type).
inline QWidget* DeskWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->inherits("TfrmMain")) return window;
    return nullptr;
}

// Thrown when a test asks for a part that is not there, so a misspelt name ends the test as a failure that
// names the part instead of crashing the whole program on a null.
struct MissingDeskPart : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A part of a desk (widget, menu item, timer, tray icon or helper) by its object name, or null when it has
// none; for parts a test expects to come and go.
template <typename T>
T* FindDeskPart(const QObject& desk, const char* name) {
    return desk.findChild<T*>(QString::fromLatin1(name));
}

// The same part of the program's desk, or null while there is no desk or no such part.
template <typename T>
T* FindDeskPart(const char* name) {
    const QWidget* desk = DeskWindow();
    return desk ? FindDeskPart<T>(*desk, name) : nullptr;
}

// A part that must be there: a missing one fails the test at the caller's line (the defaults are taken where
// the call is written), with the name.
template <typename T>
T* DeskPart(const QObject& desk, const char* name, const char* file = __builtin_FILE(),
            int line = __builtin_LINE()) {
    if (T* part = FindDeskPart<T>(desk, name)) return part;
    const std::string text = std::string("the desk has no part named \"") + name + "\" of the asked type";
    ADD_FAILURE_AT(file, line) << text;
    throw MissingDeskPart(text);
}

// The same part of the program's desk; no desk at all fails the test too.
template <typename T>
T* DeskPart(const char* name, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    const QWidget* desk = DeskWindow();
    if (desk) return DeskPart<T>(*desk, name, file, line);
    const std::string text = std::string("there is no desk to find \"") + name + "\" on";
    ADD_FAILURE_AT(file, line) << text;
    throw MissingDeskPart(text);
}

