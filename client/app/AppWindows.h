#pragma once

#include <QList>

class QWidget;

// Creates the program's sixteen windows in their fixed order, the main window first (it loads the
// settings while it is created, before any other window exists). Returns them in creation order.
QList<QWidget*> CreateApplicationWindows();
// Frees the windows in reverse order of creation.
void DestroyApplicationWindows(QList<QWidget*>& windows);
