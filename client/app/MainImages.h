#pragma once

#include <QIcon>

// The main image list: the program's own pictures (drawn by images/make-images.py), built in as resources.
// An index the list has no picture for gives an empty icon.
QIcon MainImage(int index);
// The pictures of the tool-bar buttons that have no index of their own ("login", "refresh" ...).
QIcon ToolImage(const char* name);
