#pragma once

#include <QString>

namespace HalvoPlugin {

// The argument of a login without the window: user, password digest (empty:
// it comes in the environment), server address, the names of the launcher's
// event and shared memory, and the enterprise id, joined by "$$".
class CLoginCmdLineMgr {
public:
    virtual ~CLoginCmdLineMgr() = default;

    // A text of other than six fields leaves every field empty. An empty
    // password field takes outsidePassword (the digest the launcher put into
    // the environment, TakeEnvironmentPassword).
    void Parse(const QString& argument, const QString& outsidePassword = QString());
    // The digest of the environment variable kLoginPasswordVariable, which is
    // then removed from the environment; empty when it is not set.
    static QString TakeEnvironmentPassword();
    // Tells the launching program that the login has run: "1" into its shared
    // memory, then its event; only when both names are given. A missing object is skipped.
    void NotifyLauncher();

    const QString& userName() const { return m_userName; }
    const QString& password() const { return m_password; }
    const QString& serverAddr() const { return m_serverAddr; }
    const QString& eventName() const { return m_eventName; }
    const QString& sharedMemoryName() const { return m_sharedMemoryName; }
    int enterpriseId() const { return m_enterpriseId; }

private:
    QString m_userName;
    QString m_password;
    QString m_serverAddr;
    QString m_eventName;
    QString m_sharedMemoryName;
    int m_enterpriseId = 0;
};

}  // namespace HalvoPlugin
