// A stand-in of the editor tab for the home plug-in's tests, started as
// "HalvoEditorTab" beside the test program with the tab's JSON argument and
// the session's secrets on standard input. It speaks the tab side of the
// home's local channel (naming itself with the home's key), shows a window
// filled with the colour the first six hex digits of its tab name give, and
// prints its argument with its process id, the secrets it read ("input")
// and every message of the home as one JSON line each. It answers
// "quitRequest" with "quitResponse", quits on "quit" and "mainQuit" or when
// the channel closes, aborts on an "info" whose value is "crash", asks the
// home for a new BIM project, as the tab's tool does, on one whose value is
// "CreateBimProj", and answers for another tab on one whose value is
// "quitResponse <name>" or "ReOpenProj <name>".
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPainter>
#include <QRasterWindow>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#include "conversion/protocol/ConverterFrame.h"

namespace {

class ColourWindow : public QRasterWindow {
public:
    explicit ColourWindow(const QColor& colour) : m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(0, 0), size()), m_colour); }

private:
    QColor m_colour;
};

void Print(const QJsonObject& line) {
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: HalvoEditorTab '<JSON start argument>'\n");
        return 2;
    }
    const QJsonObject args = QJsonDocument::fromJson(argv[1]).object();
    const QString name = args.value("tabName").toString();
    Print({{"args", args}, {"tab", name}, {"pid", QCoreApplication::applicationPid()}});
    QJsonObject input;
    if (args.value("secretsOnInput").toBool()) {
        QFile standardInput;
        standardInput.open(stdin, QIODevice::ReadOnly);
        input = QJsonDocument::fromJson(standardInput.readAll()).object();
        Print({{"input", input}, {"tab", name}});
    }

    ColourWindow window(QColor("#" + name.left(6)));
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(args.value("x").toInt(), args.value("y").toInt(), args.value("w").toInt(),
                       args.value("h").toInt());
    window.show();

    QLocalSocket channel;
    ConvertProtocol::FrameReader reader;
    auto send = [&channel](const QJsonObject& message) {
        channel.write(ConvertProtocol::makeFrame(QJsonDocument(message).toJson()));
        channel.flush();
    };
    QObject::connect(&channel, &QLocalSocket::disconnected, &app, &QGuiApplication::quit);
    QObject::connect(&channel, &QLocalSocket::readyRead, [&] {
        QList<QByteArray> payloads;
        reader.append(channel.readAll(), payloads);
        for (const QByteArray& payload : payloads) {
            const QJsonObject message = QJsonDocument::fromJson(payload).object();
            Print(message);
            const QString op = message.value("operator").toString();
            if (op == "show") window.show();
            if (op == "hide") window.hide();
            if (op == "quitRequest") send({{"quitResponse", name}});
            if (op == "quit" || op == "mainQuit") app.quit();
            if (op == "info" && message.value("value").toString() == "crash") std::abort();
            const QStringList said = message.value("value").toString().split(' ');
            if (op == "info" && said.first() == "CreateBimProj") send({{"CreateBimProj", ""}});
            if (op == "info" && said.size() == 2 && (said[0] == "quitResponse" || said[0] == "ReOpenProj"))
                send({{said[0], said[1]}});
        }
    });
    channel.connectToServer(args.value("ipcServer").toString());
    if (!channel.waitForConnected(30000)) return 1;
    send({{"processName", name}, {"tabKey", input.value("tabKey")}});
    send({{"winid", QString::number(window.winId())}});
    return app.exec();
}
