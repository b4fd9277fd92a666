#pragma once

#include "console/session/CheckCodePrompt.h"

// The check-code prompt of the main window: shows the picture in the check-code window (frmShowChkCode)
// and waits, running the event loop, until that window is hidden.
class TChkCodePrompt : public ICheckCodePrompt {
public:
    bool AskCheckCode(const QString& pictureFile, QByteArray& code) override;
};
