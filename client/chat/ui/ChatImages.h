#pragma once

#include <QIcon>

// The messaging image list (20×20, drawn by client/app/images/make-images.py): 0 the unread mark,
// the presence values 1 to 7 and 9 (offline), 10 a group. Other indexes give an empty icon.
QIcon ChatStatusIcon(int index);
