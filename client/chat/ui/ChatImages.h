#pragma once

#include <QIcon>

// The messaging image list: presence status 1 to 9 as coloured dots, 10 for a group.
QIcon ChatStatusIcon(int index);
