// Framework plug-ins for the editor-tab tests. TAB_PLUG_KIND 0 notes its
// start in journal.txt beside the program; 1 reports the application's
// properties over the local socket named "ipcServer", shows a blue window at
// the tab's rectangle and quits on "quit"; 2 crashes; 3 does not start and
// says why.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QWidget>

#include <csignal>

#include "framework/kernel/IFuncPlug.h"

namespace {

// Names of the dynamic properties read from the application object. A name that was not set still
// appears in the report, as JSON null, because an invalid QVariant converts to null.
const char* const reportedKeys[] = {"tabName",  "ipcServer", "token",    "serverAddr", "vxmServerAddr", "sdkAddr",
                                    "loginName", "user",     "projMode", "cookies",    "x",             "y",
                                    "w",         "h",        "subProj",  "ShowLatter", "epId",          "iotUrl",
                                    "iotToken",  "tabKey",   "FullScreen", "Margins"};

QJsonObject propertiesReport() {
    QJsonObject report;
    for (const char* key : reportedKeys) report.insert(key, QJsonValue::fromVariant(qApp->property(key)));
    QFile resource(":/tabtest/hello.txt");
    // The key is present in every report: a resource that cannot be opened gives an empty string.
    report.insert("resource", resource.open(QIODevice::ReadOnly) ? QString::fromUtf8(resource.readAll()) : QString());
    return report;
}

class TabPlug : public QORA::IFuncPlug {
public:
    QString GetGuid() override { return QStringLiteral(TAB_PLUG_NAME); }
    bool Init() override {
        if (TAB_PLUG_KIND == 2) std::raise(SIGSEGV);
        if (TAB_PLUG_KIND == 3) return false;
        if (TAB_PLUG_KIND == 0) {
            QFile journal(QCoreApplication::applicationDirPath() + "/journal.txt");
            // Append mode adds to the lines already there, so several plug-ins starting one after
            // another leave one line each, in the order they started.
            journal.open(QIODevice::Append);
            journal.write(TAB_PLUG_NAME ".Init\n");
            return true;
        }
        window_ = new QWidget;
        QPalette palette = window_->palette();
        palette.setColor(QPalette::Window, QColor("#3366cc"));
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
        window_->setWindowFlag(Qt::FramelessWindowHint);
        // A property that was not set converts to 0. The geometry is set before show(), so the
        // window first appears at the tab's place.
        window_->setGeometry(qApp->property("x").toInt(), qApp->property("y").toInt(), qApp->property("w").toInt(),
                             qApp->property("h").toInt());
        window_->show();
        socket_ = new QLocalSocket;
        // Both handlers are connected before connectToServer, so a connection made at once is not
        // missed. The window already exists by then, as the report needs its winId.
        QObject::connect(socket_, &QLocalSocket::connected, [this] {
            QJsonObject report = propertiesReport();
            report.insert("window", QString::number(window_->winId()));
            // Compact JSON holds no line breaks, so the newline marks the end of the report for
            // the reader.
            socket_->write(QJsonDocument(report).toJson(QJsonDocument::Compact) + "\n");
        });
        QObject::connect(socket_, &QLocalSocket::readyRead, [this] {
            if (socket_->readAll().contains("quit")) QCoreApplication::quit();
        });
        socket_->connectToServer(qApp->property("ipcServer").toString());
        return true;
    }
    bool UnInit() override { return true; }
    QString LastError() const override {
        return TAB_PLUG_KIND == 3 ? QStringLiteral("no licence for this machine") : QString();
    }
    // For kinds that open no window both pointers are still null and the deletes do nothing. The
    // socket goes first because its handler uses the window; "delete this" must stay last, and
    // needs the object to come from new, as in GetFuncPlug.
    void Release() override {
        delete socket_;
        delete window_;
        delete this;
    }

private:
    QWidget* window_ = nullptr;
    QLocalSocket* socket_ = nullptr;
};

}  // namespace

// C linkage keeps the exported name unmangled, so it can be looked up by name. Each call makes a
// new object that lives until its Release is called.
extern "C" QORA::IFuncPlug* GetFuncPlug() { return new TabPlug; }
