/*
 * Hosts the QML page in a frameless top-level window. The constructor publishes the window as
 * rootView, together with the managers' objects, and then loads the page; once the page is ready,
 * the tab manager gets the view and the managers are told. State changes go through SetMaxed,
 * which keeps isMaxed and its signal in step. A close from outside becomes closeRequested, while
 * close, also used by logout, sets m_closing first so that the event gets through.
 */
#include "plugins/home/CFrameWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QDir>
#include <QIcon>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlError>
#include <QtDebug>

#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CTabMgr.h"
#include "plugins/home/Tools.h"

namespace HalvoEditor {

namespace {

// The static local runs the registration on the first call only, however many windows are built.
// The engine owns the Tools object that the callback returns.
void RegisterToolsOnce() {
    static const int registered = qmlRegisterSingletonType<Tools>(
        "Tools", 1, 0, "Tools", [](QQmlEngine*, QJSEngine*) -> QObject* { return new Tools; });
    (void)registered;
}

// A word of a POSIX shell command line: the text in single quotes.
QString ShellQuoted(const QString& text) { return "'" + QString(text).replace("'", "'\\''") + "'"; }

}  // namespace

CFrameWindow::CFrameWindow(QWindow* parent) : QQuickView(parent) {
    m_maxBeforeMinimized = windowState() == Qt::WindowMaximized;
    RegisterToolsOnce();
    // Context properties must stand before setSource, because the page's bindings look them up
    // while it loads. RegisterContext reaches only managers that exist by now, so CHomeApp::Init
    // has to come before this constructor.
    rootContext()->setContextProperty("rootView", this);
    CHomeApp::GetInstance().RegisterContext(rootContext());
    setResizeMode(QQuickView::SizeRootObjectToView);
    setFlags((flags() | Qt::Window | Qt::FramelessWindowHint) & ~Qt::WindowStaysOnTopHint);
    setIcon(QIcon(QStringLiteral(":/images/logo.ico")));
    // Connected before setSource: a qrc page loads synchronously, so the change to Ready or Error
    // can come inside that call.
    connect(this, &QQuickView::statusChanged, this, &CFrameWindow::onStatusChanged);
    setSource(QUrl(QStringLiteral("qrc:/qmls/main.qml")));
}

void CFrameWindow::onStatusChanged(QQuickView::Status status) {
    if (status == QQuickView::Ready) {
        if (CTabMgr* tabs = CHomeApp::GetInstance().GetMgr<CTabMgr>()) tabs->SetView(this);
        CHomeApp::GetInstance().OnViewReady();
    } else if (status == QQuickView::Error) {
        for (const QQmlError& error : errors()) qDebug().noquote() << error.description();
        // The main program's loop ends with -1 and shuts the plug-in down.
        QCoreApplication::exit(-1);
    }
}

void CFrameWindow::SetMaxed(bool maxed) {
    if (m_isMaxed == maxed) return;
    m_isMaxed = maxed;
    emit isMaxedChanged();
}

void CFrameWindow::showMaximized() {
    QQuickView::showMaximized();
    if (m_sizesMeasured) resize(m_fullSize);
    SetMaxed(true);
}

void CFrameWindow::showMinimized() {
    // Read before the base call, which replaces the maximised state with the minimised one.
    m_maxBeforeMinimized = windowState() == Qt::WindowMaximized;
    QQuickView::showMinimized();
    SetMaxed(false);
}

void CFrameWindow::showNormal() {
    QQuickView::showNormal();
    if (m_sizesMeasured) resize(m_normalSize);
    SetMaxed(false);
    if (!m_pendingRecentre) return;
    m_pendingRecentre = false;
    // A full size of 1920x1080 has a normal size of 1360x907, so x is 280 and y is 86. A cursor at
    // (1800, 10) then moves to 1360 * 1800 / 1920 + 280 = 1555 and 10 + 86 = 96.
    const int x = (m_fullSize.width() - m_normalSize.width()) / 2;
    const int y = (m_fullSize.height() - m_normalSize.height()) / 2;
    setPosition(x, y);
    if (m_fullSize.width() != 0)
        QCursor::setPos(m_normalSize.width() * m_cursor.x() / m_fullSize.width() + x, m_cursor.y() + y);
}

void CFrameWindow::changeSize() {
    // Measured on the first call only, so the window must fill the maximised area at that moment;
    // showMaximized and showNormal reuse both sizes afterwards.
    if (!m_sizesMeasured) {
        m_fullSize = size();
        m_normalSize = QSize(int(m_fullSize.width() * m_widthRatio), int(m_fullSize.height() * m_heightRatio));
        m_sizesMeasured = true;
    }
    // Holds for one showNormal, which clears it, so a plain restore moves neither the window nor
    // the cursor.
    m_pendingRecentre = true;
    m_cursor = QCursor::pos();
    showNormal();
}

void CFrameWindow::move(double xOffset, double yOffset) {
    setX(int(x() + xOffset));
    setY(int(y() + yOffset));
}

void CFrameWindow::close(bool bSaveProj) {
    // QQuickView::close sends a Close event that arrives in event; without the flag it would be
    // ignored there and the page asked once more.
    m_closing = true;
    emit beforeClosing(bSaveProj);
    QQuickView::close();
}

QString CFrameWindow::LoginShellPath(const QString& appDir) {
    return QDir::cleanPath(QDir(appDir + "/../../shell").absolutePath()) + "/VXMShell";
}

QByteArray CFrameWindow::LogoutScript(const QStringList& command, qint64 waitFor) {
    QStringList words;
    // Quoting keeps spaces and shell signs in a path literal: it's becomes 'it'\''s'. The words
    // are filled in after the process number, so a %1 inside a path is not taken for a
    // placeholder.
    for (const QString& word : command) words << ShellQuoted(word);
    // A script removed while it waits (the logout given up) starts nothing.
    return QStringLiteral("#!/bin/sh\nwhile kill -0 %1 2>/dev/null; do sleep 0.2; done\n[ -f \"$0\" ] || exit 0\n"
                          "rm -f -- \"$0\"\nexec %2\n")
        .arg(waitFor)
        .arg(words.join(QLatin1Char(' ')))
        .toUtf8();
}

QStringList CFrameWindow::LoginCommand(const QString& appDir, const QString& program) {
    const QString shell = LoginShellPath(appDir);
    if (QFileInfo(shell).isExecutable()) return {shell, QStringLiteral("notAutoLogin")};
    return {program};
}

void CFrameWindow::logout(bool bSaveProj) {
    const QString appDir = GetAppDir();
    const QString script = appDir + "/logout.sh";
    WriteFileBytes(script, LogoutScript(LoginCommand(appDir, QCoreApplication::applicationFilePath()),
                                        QCoreApplication::applicationPid()));
    // Detached, so that the shell outlives this process. It can start before close because it
    // waits for this process id to go.
    QProcess::startDetached(QStringLiteral("/bin/sh"), {script}, appDir);
    close(bSaveProj);
}

bool CFrameWindow::event(QEvent* event) {
    if (event->type() != QEvent::Close || m_closing) return QQuickView::event(event);
    event->ignore();
    emit closeRequested();
    return true;
}

void CFrameWindow::resizeEvent(QResizeEvent* event) {
    QQuickView::resizeEvent(event);
    emit resized();
}

void CFrameWindow::moveEvent(QMoveEvent* event) {
    QQuickView::moveEvent(event);
    emit moved();
}

}  // namespace HalvoEditor
