#pragma once

#include <QObject>

// The seat's soft phone as the rest of the program sees it. One object lives from the first showing of
// the main window to the end of the run.
class TVoipPhone : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TVoipPhone() override = default;

    bool Usable = false;   // the engine could be created
    bool Logined = false;  // the seat is registered with its server
};
