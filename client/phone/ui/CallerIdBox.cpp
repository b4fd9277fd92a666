#include "CallerIdBox.h"

#include <QPointer>

#include "LaiDianTong.h"
#include "Log.h"
#include "Main.h"

void InstallCallerIdBox(TfrmMain& form) {
    QPointer<TfrmMain> window(&form);
    form.Companions.OpenCallerIdBox = [window](int line) {
        const bool opened = OpenLaiDianTong(line, [window](const QByteArray& number) {
            if (window) window->ShowIncomingCall(number);
        });
        // The window says the box failed; the log says why.
        if (!opened && MainLog) MainLog->WriteLine(LaiDianTongError().toLocal8Bit());
        return opened;
    };
    form.Companions.CloseCallerIdBox = [](int line) { CloseLaiDianTong(line); };
}
