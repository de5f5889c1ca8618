#pragma once

// The project information object behind the information card and the
// new-project dialog: one project's record and its attribute template.
#include <QObject>
#include <QString>

#include "plugins/home/SProjectInfoData.h"

namespace HalvoEditor {

class CProjectInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString templateContent READ templateContent WRITE setTemplateContent NOTIFY templateContentChanged)
    Q_PROPERTY(bool isModify READ isModify NOTIFY isModifyChanged)
public:
    explicit CProjectInfo(QObject* parent = nullptr) : QObject(parent) {}

    QString templateContent() const { return m_info.templateContent; }
    void setTemplateContent(const QString& text);
    bool isModify() const { return m_modifiable; }

    // Empties the record but its template: the new-project dialog fills it.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void setBelongRegion(QString provinceId, QString provinceName, QString cityId, QString cityName,
                                     QString regionId, QString regionName, QString longitude, QString latitude);
    // strTemp names the template file, read whole (empty when unreadable).
    Q_INVOKABLE void setProjInfo(QString projName, QString projType, QString strTemp, QString deptID,
                                 QString deptName, QString projIotCode, QString earthConfig);

    // modifiable: a local project the card may edit.
    void LoadProjInfo(const SProjectInfoData& info, bool modifiable);
    SProjectInfoData GetProjInfo() const { return m_info; }

signals:
    void templateContentChanged();
    void isModifyChanged();
    void projInfoChanged();

private:
    SProjectInfoData m_info;
    bool m_modifiable = false;
};

}  // namespace HalvoEditor
