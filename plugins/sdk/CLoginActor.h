#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>

#include "framework/sdk/SDKObservers.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "framework/utility/ISubject.h"
#include "plugins/sdk/CDataProtector.h"
#include "plugins/sdk/updater/CUpdater.h"

class QQuickView;

namespace HalvoPlugin {

// The login window's controller: the form login and the enterprise login of
// the login service, the login cache beside the program, and the hand-over of
// the session to the login observers.
class CLoginActor : public QObject,
                    public HalvoSDK::ILoginActor,
                    public NWUTILITY::ISubject<HalvoSDK::ILoginObserver> {
    Q_OBJECT
    Q_PROPERTY(QJsonArray appList READ appList NOTIFY appListChanged)
    // The session has been handed over: the window shows again only for an update.
    Q_PROPERTY(bool homeShown READ homeShown NOTIFY homeShownChanged)
    // The enterprise login has come back, with or without its session.
    Q_PROPERTY(bool sessionReady READ sessionReady NOTIFY sessionReadyChanged)

public:
    explicit CLoginActor(QQuickView* view, QObject* parent = nullptr);
    // Waits for a login still asking the service.
    ~CLoginActor() override;

    // The form login: the credentials give the company list. The error text, empty on success.
    QString login(QString userName, QString passwd, QString cimUrl, QString vxmUrl,
                  bool pwdIsMd5);
    QString login(QString userName, QString passwd, QString cimUrl, QString vxmUrl);
    // The window's form login: asked in a task while the window goes on,
    // ending with loginFinished. A second one while one runs is ignored.
    Q_INVOKABLE void startLogin(QString userName, QString passwd, QString cimUrl);
    // Remembers the user first in the login cache, with the password when bKeep holds.
    Q_INVOKABLE void onResetCache(QVariant user, QVariant passwd, QVariant cimUrl, QVariant vxmUrl,
                                  QVariant bKeep);
    // The enterprise login: service addresses, client token and the session.
    void onLogin(QString cimUrl, QString epID, QString epName);
    // The window's enterprise login: asked in a task, ending with sessionReady.
    Q_INVOKABLE void startEnterpriseLogin(QString cimUrl, QString epID, QString epName);
    // Closes the window and hands the session to the observers.
    Q_INVOKABLE void onShowHome();
    // Asks the update service for a newer version once the enterprise login gave its client token: the
    // product and the service named in "updateConfig.json" beside the program, else the login's
    // product "86" on the login's service. The answer switches the window to the update page.
    Q_INVOKABLE void checkForUpdate();
    // The update page dismissed once the home shows: the window closes again.
    Q_INVOKABLE void closeUpdate();
    bool homeShown() const { return m_homeShown; }
    bool sessionReady() const { return m_sessionReady; }
    // Whether a login task still asks the service.
    bool loginRunning() const { return m_task != 0; }
    void CheckForUpdate() override { checkForUpdate(); }

    QJsonArray appList() const { return m_appList; }
    const QJsonObject& sessionJson() const { return m_session; }
    CUpdater& updater() { return m_updater; }

    void ShowLoginWindow() override;
    void AddObserver(HalvoSDK::ILoginObserver* observer) override { ISubject::AddObserver(observer, 5); }
    void RemoveObserver(HalvoSDK::ILoginObserver* observer) override { ISubject::RemoveObserver(observer); }

    // The whole login without the window; the password is the digest the
    // service expects. A failed login asks the application to quit.
    void LoginByCommandLine(const QString& user, const QString& password, const QString& serverAddr,
                            const QString& epId);

    static QString LoginCachePath();

signals:
    void appListChanged();
    void homeShownChanged();
    void sessionReadyChanged();
    // The form login's end: the error text, empty on success.
    void loginFinished(QString error);

private:
    struct FormAnswer {
        QString error;
        QJsonArray companies;
    };
    // The requests of the form login, on any thread.
    static FormAnswer formLogin(const QString& userName, const QString& passwd, const QString& cimUrl,
                                bool pwdIsMd5);
    void takeFormAnswer(const QString& cimUrl, const FormAnswer& answer);
    // The requests of the enterprise login, on any thread: the session's record
    // with the IoT service's address ("iotUrl"), only the address when no session came.
    static QJsonObject enterpriseSession(const QString& cimUrl, const QString& loginUrl, const QString& epID,
                                         const QString& epName, const QString& urlSuffix);
    void takeSession(QJsonObject answer);
    void setSessionReady(bool ready);
    void logout();

    QQuickView* m_pView;  // not owned
    CUpdater m_updater;
    QString m_loginUrl;
    QJsonArray m_appList;
    QString m_defaultUrl;
    QJsonObject m_session;
    QString m_urlSuffix;
    CDataProtector m_protector;
    bool m_homeShown = false;
    bool m_sessionReady = false;
    uint64_t m_task = 0;  // the running login task's id, 0 when none
};

}  // namespace HalvoPlugin
