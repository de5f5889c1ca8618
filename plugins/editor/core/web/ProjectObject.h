#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace Terrix {

// The tab's projects for the SDK web pages and the editor's QML
// ("projectObject"). A project the project manager does not hold gives an
// empty list, empty text or false.
class ProjectObject : public QObject {
    Q_OBJECT

public:
    explicit ProjectObject(QObject* parent = nullptr) : QObject(parent) {}

public slots:
    QStringList getAllProjectList();
    QStringList getAllOpenedProject();
    QStringList getAllVXMProj(const QString& projGuid);
    QString getMainProject();
    QString getProjectType(const QString& projGuid);
    QString getProjectName(const QString& projGuid);
    QString getDeptId(const QString& projGuid);
    QString getDeptName(const QString& projGuid);
    QString getIotCode(const QString& projGuid);
    QString getValue(const QString& projGuid, const QString& key);
    bool setValue(const QString& projGuid, const QString& key, const QString& value);
};

}  // namespace Terrix
