#include "app/Main.h"
#include "app/AppWindows.h"
#include "app/QKApplication.h"
#include "console/base/FreedHeap.h"
#include "console/callerid/ui/CallerIdDesk.h"
#include "console/ui/browser/BrowserSchemes.h"
#include "phone/ui/CallerIdBox.h"
#include "phone/ui/Phone.h"
#include "phone/ui/UsbHandsets.h"

#include <exception>

int main(int argc, char* argv[]) {
    BoundTheFreedHeap();
    RegisterBrowserSchemes();
    TQKApplication app(argc, argv);
    QList<QWidget*> windows;
    int result = 1;
    try {
        windows = CreateApplicationWindows();
        TfrmMain& desk = *static_cast<TfrmMain*>(windows.first());
        // Only the program itself listens for the call centre: window tests start their own listeners
        // where they need them, on ports of their own.
        InstallCallerIdListeners(desk);
        InstallCallerIdBox(desk);
        InstallUSBHandsets(desk, *frmPhone);
        desk.show();
        result = app.exec();
    } catch (const std::exception& e) {
        TQKApplication::ReportUnhandled(QString::fromLocal8Bit(e.what()));
    }
    DestroyApplicationWindows(windows);
    return result;
}
