#pragma once

#include <QRect>

class QWidget;

// The frame rectangle moved, and shrunk where it is larger, so that it lies wholly inside the area.
QRect ClampToArea(const QRect& frame, const QRect& area);

// Keeps a top-level window, frame included, on its screen's work area, whatever placement it was given (a
// saved one, one from the command line, one made before the frame was known). A maximised or full-screen
// window is the window manager's.
void KeepOnScreen(QWidget* window);
