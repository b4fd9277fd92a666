#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler must not end the program: it is
// written to the session log and shown in a message box.
class TQKApplication : public QApplication {
    Q_OBJECT
public:
    TQKApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The application's name and version, as the program sets them at start.
    static void SetIdentity();
    // The toolkit's own texts (buttons, standard dialogs, weekday and month names) in Chinese, whatever the
    // system's locale: the desk is Chinese. Without the toolkit's Chinese catalogues its texts stay English.
    static void UseChineseTexts();

    // Logs and shows an error that reached the top level.
    static void ReportUnhandled(const QString& what);
};
