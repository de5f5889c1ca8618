// The peer of the tab's start: a program that shows one QQuickWidget at x y w h
// (its arguments) holding a panel of the editor's side-panel colour, as a
// bare Qt Quick program of that size starts on the same display.
#include <QApplication>
#include <QQuickWidget>
#include <QStringList>
#include <QUrl>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        std::fputs("Usage: bare_quick_widget X Y W H\n", stderr);
        return 2;
    }
    QQuickWidget widget;
    widget.setResizeMode(QQuickWidget::SizeRootObjectToView);
    widget.setSource(QUrl(QStringLiteral("qrc:/BareQuickWidget.qml")));
    widget.setGeometry(arguments[1].toInt(), arguments[2].toInt(), arguments[3].toInt(), arguments[4].toInt());
    widget.show();
    return application.exec();
}
