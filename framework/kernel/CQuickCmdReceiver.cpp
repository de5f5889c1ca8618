/*
 * Passes command calls from QML to the framework's command manager; the overloads without a
 * parameter send an invalid QVariant.
 */
#include "framework/kernel/CQuickCmdReceiver.h"

#include <QDebug>

#include "framework/kernel/CCommandException.h"
#include "framework/kernel/IFramework.h"

namespace QORA {

bool CQuickCmdReceiver::Exec(const QString& command, const QVariant& var) {
    try {
        return GetFramework()->GetCommandMgr()->Exec(command, var);
    } catch (const CCommandException& stopped) {
        qDebug() << "command" << command << "aborted:" << stopped.message();
        return false;
    }
}

bool CQuickCmdReceiver::Exec(const QString& command) { return Exec(command, QVariant()); }

bool CQuickCmdReceiver::AsynExec(const QString& command, const QVariant& var) {
    // Needs no catch for an abort, because the manager runs the command later from the event loop.
    return GetFramework()->GetCommandMgr()->AsynExec(command, var);
}

bool CQuickCmdReceiver::AsynExec(const QString& command) { return AsynExec(command, QVariant()); }

}  // namespace QORA
