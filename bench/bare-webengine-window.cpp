// The yardstick of the start-up comparison: a bare Qt WebEngine window showing a local page, with
// nothing else of Veltrane in it. startup-compare.sh times it side by side with Veltrane.
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setWindowTitle(QStringLiteral("Bare WebEngine Window"));
    view.setHtml(QStringLiteral("<html><body><h1>A local page</h1></body></html>"));
    view.showMaximized();
    return app.exec();
}
