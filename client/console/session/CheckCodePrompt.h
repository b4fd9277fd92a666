#pragma once

#include <QByteArray>
#include <QString>

// The window that shows a check-code picture and takes the code the agent reads from it. The main window
// provides it; tests fake it.
class ICheckCodePrompt {
public:
    virtual ~ICheckCodePrompt() = default;

    // Shows the picture of pictureFile and waits, with the event loop running, until the agent confirms or
    // the window times out; code := the text typed (GBK, possibly empty). False when the picture cannot be
    // loaded: nothing is shown then.
    virtual bool AskCheckCode(const QString& pictureFile, QByteArray& code) = 0;
};

// The prompt that new sessions take; the main window installs its own while it exists. Null when none.
void SetDefaultCheckCodePrompt(ICheckCodePrompt* prompt);
ICheckCodePrompt* DefaultCheckCodePrompt();
