#pragma once

#include <QIcon>

#include <functional>

class QObject;
class TfrmMain;

// The main image list: the program's own pictures (drawn by images/make-images.py), built in as resources.
// An index the list has no picture for gives an empty icon.
QIcon MainImage(int index);
// The pictures of the tool-bar buttons that have no index of their own ("login", "refresh" ...).
QIcon ToolImage(const char* name);

using TImageList = std::function<QIcon(int index)>;

// From now on shows images(index) whenever the target's "imageIndex" or "iconIndex" property is set: as a
// button's icon, a label's picture, a tray icon's icon or the tab icon of a page of a tab widget. The
// handlers keep setting the index; the picture follows.
void FollowImageIndex(QObject* target, TImageList images);

// Puts the pictures on the main window's tool bar, status panes, tray icons and messaging tab, each
// following its image index from now on.
void ShowMainImages(TfrmMain& main);
