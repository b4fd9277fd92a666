/*
 * Fills the desk's two sign-in callbacks: opening the box on a line routes each number it reports
 * to the desk's incoming-call notice, and closing it ends that line.
 */
#include "phone/ui/CallerIdBox.h"

#include <QPointer>

#include "console/base/Log.h"
#include "phone/LaiDianTong.h"
#include "phone/ui/PhoneDesk.h"

void InstallCallerIdBox(IPhoneDesk& desk) {
    // Becomes null once the window is destroyed, so a number arriving later is dropped before the
    // raw desk pointer is used.
    QPointer<QWidget> window(desk.DeskWindow());
    IPhoneDesk* target = &desk;
    desk.SignInCompanions().OpenCallerIdBox = [window, target](int line) {
        const bool opened = OpenLaiDianTong(line, [window, target](const QByteArray& number) {
            if (window) target->ShowIncomingCall(number);
        });
        // The window says the box failed; the log says why.
        if (!opened && MainLog) MainLog->WriteLine(LaiDianTongError().toLocal8Bit());
        return opened;
    };
    desk.SignInCompanions().CloseCallerIdBox = [](int line) { CloseLaiDianTong(line); };
}
