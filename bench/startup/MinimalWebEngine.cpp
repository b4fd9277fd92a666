// The baseline of the start-up benchmark: the least a Qt WebEngine program does before its first window
// shows, an empty page in a browser view.
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setHtml(QString());
    view.resize(800, 600);
    view.show();
    return app.exec();
}
