#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler must not end the program: it is
// written to the session log and shown in a message box.
class TQKApplication : public QApplication {
    Q_OBJECT
public:
    TQKApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Logs and shows an error that reached the top level.
    static void ReportUnhandled(const QString& what);
};
