#include "AppWindows.h"
#include "BrowserSchemes.h"
#include "Main.h"
#include "QKApplication.h"

#include <exception>

int main(int argc, char* argv[]) {
    RegisterBrowserSchemes();
    TQKApplication app(argc, argv);
    QList<QWidget*> windows;
    int result = 1;
    try {
        windows = CreateApplicationWindows();
        frmMain->show();
        result = app.exec();
    } catch (const std::exception& e) {
        TQKApplication::ReportUnhandled(QString::fromLocal8Bit(e.what()));
    }
    DestroyApplicationWindows(windows);
    return result;
}
