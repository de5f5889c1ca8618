/*
 * Carries the tab's conversation with the home page over a local socket. The constructor builds
 * the table of operators, connects and introduces the tab; later, received bytes go through the
 * frame reader, and whole payloads are parsed and dispatched to a handler, while outgoing pairs
 * are framed by sendData(). Ending the tab normally takes two messages: a quit request puts the
 * question to the user and, unless cancelled, sets m_quitAnswered, and the following "quit" then
 * closes the windows. "mainQuit" and a lost channel end the tab without that exchange.
 */
#include "plugins/editor/core/CIPC.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QRect>
#include <QWidget>
#include <QtDebug>

#include <cstdio>

#include "framework/kernel/IFramework.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IBizHub.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/EditorLookup.h"
#include "plugins/editor/core/HomeMessage.h"
#include "plugins/editor/core/IConvertBusy.h"

namespace Terrix {

namespace {

constexpr int kConnectTimeoutMs = 30000;

// The lines the home page's process control logs from the tab's standard output.
void WriteLine(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Output to a pipe is buffered in blocks, so without the flush the reader would get the line
    // late.
    std::fflush(stdout);
}

// The main window and the central frame's widget, when both exist.
struct Windows {
    BIZHUB::IBizViewContext* view = nullptr;
    QWidget* mainWindow = nullptr;
    QWidget* frame = nullptr;
    // True also means that view is set, because FindWindows() takes both widgets from it; handlers
    // use view without a test of their own.
    explicit operator bool() const { return mainWindow && frame; }
};

Windows FindWindows() {
    Windows windows;
    windows.view = BIZHUB::FindViewContext();
    if (!windows.view) return windows;
    windows.mainWindow = windows.view->GetMainWindow();
    BIZHUB::IBizHub* frame = windows.view->GetFrame();
    windows.frame = frame ? frame->GetWidget() : nullptr;
    return windows;
}

void CloseAndQuit(const Windows& windows) {
    windows.mainWindow->close();
    windows.frame->close();
    QCoreApplication::quit();
}

void Hide(const Windows& windows) {
    windows.mainWindow->hide();
    windows.frame->hide();
}

void Show(const Windows& windows) {
    windows.mainWindow->show();
    windows.view->UpdateFrameGeometry();
    windows.frame->show();
}

// Handlers that need the main window and the frame do nothing without them.
std::function<void(const QJsonObject&)> WithWindows(std::function<void(const Windows&, const QJsonObject&)> handler) {
    // The windows are looked up when a message arrives, not when the table is built, so no pointer
    // to them is kept in the table.
    return [handler](const QJsonObject& message) {
        if (const Windows windows = FindWindows()) handler(windows, message);
    };
}

std::function<void(const QJsonObject&)> WithContext(std::function<void(CEditorContextMgr&, const QJsonObject&)> handler) {
    return [handler](const QJsonObject& message) {
        if (CEditorContextMgr* context = FindEditorContext()) handler(*context, message);
    };
}

std::function<void(const QJsonObject&)> Tip(const QString& title) {
    return WithContext([title](CEditorContextMgr& context, const QJsonObject& message) {
        // A value that is not a JSON string, such as 5, gives an empty text.
        emit context.sigShowTip(title, message.value(QLatin1String("value")).toString());
    });
}

bool ManagerBusy(const char* name) {
    const auto* manager = BIZHUB::FindMgr<IConvertBusy>(name);
    return manager && manager->IsConvertBusy();
}

}  // namespace

bool ConversionRunning() {
    return ManagerBusy(kVxmConvertMgrName) || ManagerBusy(kZkgConvertMgrName);
}

void SendHomeMessage(const QString& key, const QJsonValue& value) {
    if (CIPC* channel = BIZHUB::FindMgr<CIPC>(kIpcMgrName)) channel->sendData(HomeMessage(key, value));
}

// tabName, ipcServer and tabKey must be set on the application before this runs; they are read
// here and not again.
CIPC::CIPC() {
    const QCoreApplication* application = QCoreApplication::instance();
    m_tabName = application->property("tabName").toString();
    m_serverName = application->property("ipcServer").toString();
    QWidget* mainWindow = BIZHUB::FindMainWindow();

    const auto simple = [](void (CEditorContextMgr::*signal)()) {
        return WithContext([signal](CEditorContextMgr& context, const QJsonObject&) { emit(context.*signal)(); });
    };
    m_operators = {
        {"quitRequest", [this](const QJsonObject&) { AskToSaveAndQuit(); }},
        {"quit", [this](const QJsonObject&) { Quit(); }},
        {"mainQuit", [this](const QJsonObject& message) { MainQuit(message); }},
        {"hide", WithWindows([](const Windows& windows, const QJsonObject&) {
             WriteLine(QStringLiteral("hide"));
             Hide(windows);
         })},
        // The home page minimises its own window; the embedded tab only hides.
        {"showMinimized", WithWindows([](const Windows& windows, const QJsonObject&) {
             WriteLine(QStringLiteral("showMinimized"));
             Hide(windows);
         })},
        {"showNormal", WithWindows([](const Windows& windows, const QJsonObject&) { Show(windows); })},
        {"show", WithWindows([](const Windows& windows, const QJsonObject&) { Show(windows); })},
        {"showMaximized", [](const QJsonObject&) {}},
        {"resize", WithWindows([](const Windows& windows, const QJsonObject& message) {
             // A missing or fractional number becomes 0: "w": 800 gives 800, "w": 800.5 gives 0.
             const auto at = [&message](const char* key) { return message.value(QLatin1String(key)).toInt(); };
             windows.view->SetFrameSize(QRect(at("x"), at("y"), at("w"), at("h")));
             windows.view->UpdateFrameGeometry();
         })},
        {"move", WithWindows([](const Windows& windows, const QJsonObject&) { windows.view->UpdateFrameGeometry(); })},
        {"showMenu", simple(&CEditorContextMgr::showMenu)},
        {"hideMenu", simple(&CEditorContextMgr::hideMenu)},
        {"showHelp", simple(&CEditorContextMgr::showHelp)},
        {"info", Tip(QStringLiteral("提示"))},
        {"warn", Tip(QStringLiteral("警告"))},
        {"error", Tip(QStringLiteral("出错"))},
    };

    // Created even without a server name, because RequestClose() and the destructor use it without
    // a test.
    m_socket = new QLocalSocket;
    // A tab that no home page holds has no channel.
    if (!m_serverName.isEmpty()) {
        m_socket->connectToServer(m_serverName, QIODevice::ReadWrite);
        // connectToServer() may return before the connection stands, and sendData() drops what is
        // sent without one; the wait lets the introduction below get through. It blocks for up to
        // 30 seconds, and after a failure the tab goes on without a channel.
        m_socket->waitForConnected(kConnectTimeoutMs);
    }
    connect(m_socket, &QLocalSocket::readyRead, this, &CIPC::onReadyRead);
    connect(m_socket, &QLocalSocket::disconnected, this, &CIPC::onDisConnected);
    // The home page's one-time key proves that this is the tab it started.
    QJsonObject naming{{QStringLiteral("processName"), m_tabName}};
    const QString key = application->property("tabKey").toString();
    if (!key.isEmpty()) naming.insert(QStringLiteral("tabKey"), key);
    // Encoded directly, since Send() carries a single pair and the key has to travel in the same
    // frame as the name.
    sendData(ConvertProtocol::encodePayload(naming));
    WriteLine(QStringLiteral("send processName ") + m_tabName);
    // Sent as decimal text: a JSON number read as a double is exact only up to 2^53, less than a
    // 64-bit id can hold. Without a main window the text is empty.
    const QString id = mainWindow ? QString::number(quint64(mainWindow->winId())) : QString();
    Send(QStringLiteral("winid"), id);
    WriteLine(QStringLiteral("send winid") + id);
}

CIPC::~CIPC() {
    // Deleting a connected socket closes it and can emit disconnected, which would run
    // onDisConnected() on an object being destroyed.
    m_socket->disconnect(this);
    delete m_socket;
}

QString CIPC::GetName() const {
    return QString::fromLatin1(kIpcMgrName);
}

bool CIPC::PostInit() {
    // The signals are named by text, so the managers' classes need not be known here, only that
    // they are QObjects. An absent manager is passed over.
    if (QObject* vxm = dynamic_cast<QObject*>(QORA::GetFramework()->GetMgrObject(kVxmConvertMgrName)))
        connect(vxm, SIGNAL(isConvertChanged()), this, SLOT(sendConvertState()));
    if (QObject* zkg = dynamic_cast<QObject*>(QORA::GetFramework()->GetMgrObject(kZkgConvertMgrName)))
        connect(zkg, SIGNAL(isConvertingChanged(bool)), this, SLOT(sendConvertState()));
    return true;
}

void CIPC::sendData(const QByteArray& json) {
    // A write without a connection is lost without a report.
    if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState) return;
    m_socket->write(ConvertProtocol::makeFrame(json));
    // Pushes the frame out now instead of waiting for the event loop, which may be about to end.
    m_socket->flush();
}

void CIPC::Send(const QString& key, const QJsonValue& value) {
    sendData(HomeMessage(key, value));
}

// Both managers are asked again whichever reported: when one finishes while the other still runs,
// the state sent is true.
void CIPC::sendConvertState() {
    Send(QStringLiteral("convertstate"), ConversionRunning());
}

void CIPC::onReadyRead() {
    QList<QByteArray> payloads;
    const bool ok = m_reader.append(m_socket->readAll(), payloads);
    // One read may complete several frames or none; those completed before a broken one are still
    // handled.
    for (const QByteArray& payload : qAsConst(payloads)) Dispatch(ParseHomeMessage(payload));
    if (ok) return;
    // No frame boundary is left to find: the channel, and with it the tab, ends.
    qWarning().noquote() << "home page channel refused: " + m_reader.error();
    m_socket->abort();
}

void CIPC::Dispatch(const QJsonObject& message) {
    const auto handler = m_operators.constFind(OperatorOf(message));
    if (handler != m_operators.constEnd()) (*handler)(message);
}

bool CIPC::AskToSave() {
    BIZHUB::IMessageBoxMgr* boxes = MessageBoxes();
    if (!boxes) return false;
    const QString text = ConversionRunning()
                             ? QStringLiteral("工程正在转换中，退出将会转换失败。<br/>是否保存工程?")
                             : QStringLiteral("是否保存工程? ");
    const int answer = boxes->QuestionWithCancel(QStringLiteral("保存"), text, QStringLiteral("是"),
                                                 QStringLiteral("否"), QStringLiteral("取消"));
    // 0 is cancel, 1 saves, and another answer goes on without saving. A missing message box
    // counts as cancel too, so the tab is not closed without the question.
    if (answer == 0) return false;
    if (answer == 1)
        if (CEditorContextMgr* context = FindEditorContext()) context->saveProject();
    return true;
}

// Nothing to write to standard output here: whoever read it may be gone with the home page.
void CIPC::AskToSaveBeforeEnd() {
    BIZHUB::IMessageBoxMgr* boxes = MessageBoxes();
    CEditorContextMgr* context = FindEditorContext();
    if (!boxes || !context) return;
    if (boxes->Question(QStringLiteral("保存"), QStringLiteral("与主页的连接已断开，工程将关闭。<br/>是否保存工程?"),
                        QStringLiteral("是"), QStringLiteral("否")))
        context->saveProject();
}

// Closes nothing itself: the home page follows "quitResponse" with "quit". Cancelling the first
// request leaves m_quitAnswered false, so a later "quit" asks again.
void CIPC::AskToSaveAndQuit() {
    WriteLine(QStringLiteral("quitRequest"));
    if (!AskToSave()) return;
    m_quitAnswered = true;
    Send(QStringLiteral("quitResponse"), m_tabName);
}

void CIPC::RequestClose() {
    if (m_socket->state() == QLocalSocket::ConnectedState) return AskToSaveAndQuit();
    if (!AskToSave()) return;
    if (const Windows windows = FindWindows()) CloseAndQuit(windows);
}

// The home page tells a tab to quit once it answered the quit request; a
// "quit" before that, from wherever it came, leaves the choice to save to the user.
void CIPC::Quit() {
    if (!m_quitAnswered) {
        AskToSaveAndQuit();
        return;
    }
    if (const Windows windows = FindWindows()) CloseAndQuit(windows);
}

// No question here: the message brings the decision, and an absent bSaveProj counts as no. Saving
// comes before the windows close.
void CIPC::MainQuit(const QJsonObject& message) {
    const Windows windows = FindWindows();
    CEditorContextMgr* context = FindEditorContext();
    if (!windows || !context) return;
    const bool save = message.value(QLatin1String("bSaveProj")).toBool();
    WriteLine(QStringLiteral("mainQuit bSaveProj") + (save ? QLatin1Char('1') : QLatin1Char('0')));
    if (save) context->saveProject();
    // Tells onDisConnected() that the end was ordered, should the channel drop while the tab shuts
    // down; otherwise the user would be asked to save after the decision was made.
    qApp->setProperty("mainQuit", true);
    CloseAndQuit(windows);
}

void CIPC::onDisConnected() {
    qInfo() << "Terrix::CIPC::onDisConnected";
    // The home page's orders to quit left the choice to save to the user; a lost channel has not.
    const bool ordered = m_quitAnswered || qApp->property("mainQuit").toBool();
    // Must come after the property was read for ordered, which would otherwise always be true.
    qApp->setProperty("mainQuit", true);
    if (!ordered) AskToSaveBeforeEnd();
    if (QWidget* window = BIZHUB::FindMainWindow()) window->close();
    QCoreApplication::quit();
}

}  // namespace Terrix
