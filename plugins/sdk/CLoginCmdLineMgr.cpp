/*
 * Takes apart the argument of a windowless login and reports to the launcher. Parse fills the
 * fields, using the digest handed in when its own is empty; NotifyLauncher works with the two
 * names Parse kept.
 */
#include "plugins/sdk/CLoginCmdLineMgr.h"

#include <QSharedMemory>
#include <QtGlobal>
#include <QStringList>
#include <QSystemSemaphore>

#include <algorithm>
#include <cstring>

#include "framework/sdk/CommandLineLogin.h"

namespace HalvoPlugin {

void CLoginCmdLineMgr::Parse(const QString& argument, const QString& outsidePassword) {
    const QStringList fields = argument.split(QStringLiteral("$$"));
    // Empty parts count: ann$$$$host$$$$$$7 has six fields and gives user ann, the outside
    // password and id 7.
    if (fields.size() != 6) return;
    m_userName = fields[0];
    m_password = fields[1].isEmpty() ? outsidePassword : fields[1];
    m_serverAddr = fields[2];
    if (!m_serverAddr.startsWith(QLatin1String("http://")) &&
        !m_serverAddr.startsWith(QLatin1String("https://")))
        m_serverAddr.prepend(QLatin1String("http://"));
    m_eventName = fields[3];
    m_sharedMemoryName = fields[4];
    m_enterpriseId = fields[5].toInt();
}

QString CLoginCmdLineMgr::TakeEnvironmentPassword() {
    const QString password = qEnvironmentVariable(HalvoSDK::kLoginPasswordVariable);
    qunsetenv(HalvoSDK::kLoginPasswordVariable);
    return password;
}

// The launcher owns both objects: they are opened, never created.
void CLoginCmdLineMgr::NotifyLauncher() {
    if (m_eventName.isEmpty() || m_sharedMemoryName.isEmpty()) return;
    QSharedMemory memory;
    memory.setNativeKey(m_sharedMemoryName);
    if (memory.attach(QSharedMemory::ReadWrite)) {
        memory.lock();
        // The literal is two bytes with its terminator: a segment of 4096 takes min(2, min(8,
        // 4096)) = 2, one of a single byte just the digit.
        std::memcpy(memory.data(), "1", std::min<int>(2, std::min(8, memory.size())));
        memory.unlock();
        memory.detach();
    }
    // Released after the write, so whoever it wakes finds the text there.
    QSystemSemaphore event(m_eventName, 0, QSystemSemaphore::Open);
    if (event.error() == QSystemSemaphore::NoError) event.release();
}

}  // namespace HalvoPlugin
