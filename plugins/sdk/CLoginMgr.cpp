#include "plugins/sdk/CLoginMgr.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>

#include "plugins/sdk/CLoginActor.h"
#include "plugins/sdk/CLoginCmdLineMgr.h"
#include "plugins/sdk/CTools.h"

namespace HalvoPlugin {

CLoginMgr::CLoginMgr() : m_pActor(new CLoginActor(&m_view)) {
    qmlRegisterType<CTools>("PercentTools", 1, 0, "PercentTools");
    m_view.setFlags(m_view.flags() | Qt::FramelessWindowHint);
    m_view.setResizeMode(QQuickView::SizeViewToRootObject);
    m_view.rootContext()->setContextProperty(QStringLiteral("view"), &m_view);
    QObject::connect(m_view.engine(), &QQmlEngine::quit, qApp, &QCoreApplication::quit);
}

// The page goes first, so that none of its bindings reads the actor after it.
CLoginMgr::~CLoginMgr() {
    m_view.setSource(QUrl());
    delete m_pActor;
}

HalvoSDK::ILoginActor* CLoginMgr::GetLoginActor() {
    return m_pActor;
}

void CLoginMgr::ShowLogin() {
    if (!m_pActor) {
        QCoreApplication::quit();
        return;
    }
    // Taken whichever road the login goes, so that no program started later inherits it.
    const QString outsidePassword = CLoginCmdLineMgr::TakeEnvironmentPassword();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        m_pActor->ShowLoginWindow();
        return;
    }
    CLoginCmdLineMgr commandLine;
    commandLine.Parse(arguments[1], outsidePassword);
    m_pActor->LoginByCommandLine(commandLine.userName(), commandLine.password(), commandLine.serverAddr(),
                                 QString::number(commandLine.enterpriseId()));
    commandLine.NotifyLauncher();
}

}  // namespace HalvoPlugin
