#pragma once

#include <QIcon>

#include <functional>

class QObject;

using TImageList = std::function<QIcon(int index)>;

// From now on shows images(index) whenever the target's "imageIndex" or "iconIndex" property is set: as a
// button's icon, a label's picture, a tray icon's icon or the tab icon of a page of a tab widget. The
// handlers keep setting the index; the picture follows.
void FollowImageIndex(QObject* target, TImageList images);
