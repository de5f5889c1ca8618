#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace QORA {

// The QML element "QuickCmdReceiver" 1.0: runs commands of the framework's
// command manager from QML.
class CQuickCmdReceiver : public QObject {
    Q_OBJECT

public:
    explicit CQuickCmdReceiver(QObject* parent = nullptr) : QObject(parent) {}

    // An aborted command gives false here: no exception may reach the QML engine.
    Q_INVOKABLE bool Exec(const QString& command, const QVariant& var);
    Q_INVOKABLE bool Exec(const QString& command);
    Q_INVOKABLE bool AsynExec(const QString& command, const QVariant& var);
    Q_INVOKABLE bool AsynExec(const QString& command);
};

}  // namespace QORA
