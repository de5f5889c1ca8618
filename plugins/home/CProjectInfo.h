#pragma once

// The project information object behind the information card and the
// new-project dialog: one project's record and its attribute template.
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include "plugins/home/SProjectInfoData.h"

namespace HalvoEditor {

class CProjectInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString templateContent READ templateContent WRITE setTemplateContent NOTIFY templateContentChanged)
    Q_PROPERTY(bool bModify READ bModify NOTIFY bModifyChanged)
    Q_PROPERTY(bool bBimViewShow READ bBimViewShow NOTIFY bBimViewShowChanged)
    Q_PROPERTY(QString projGuid READ projGuid NOTIFY projGuidChanged)
    Q_PROPERTY(QString projImage READ projImage NOTIFY projImageChanged)
    Q_PROPERTY(QJsonArray projInfo READ projInfo NOTIFY projInfoChanged)
public:
    explicit CProjectInfo(QObject* parent = nullptr) : QObject(parent) {}

    QString templateContent() const { return m_info.templateContent; }
    void setTemplateContent(const QString& text);
    bool bModify() const { return m_modifiable; }
    bool bBimViewShow() const { return m_bimViewShow; }
    QString projGuid() const { return m_info.guid; }
    QString projImage() const { return m_image; }
    QJsonArray projInfo() const { return m_rows; }
    // An edited row: its value and the record's field of its label.
    Q_INVOKABLE void setJsonData(QString strKey, QString strValue, bool bNty = false);
    // Asks for a folder and writes the template there as "CompTemplate.json".
    Q_INVOKABLE void exportConfigFile();
    // False when the template is no JSON or the file cannot be written.
    bool ExportTemplateTo(const QString& folder) const;
    // A server project's new name from the name row goes to the service and the panel.
    Q_INVOKABLE void changeServiceProjName();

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

    // An attribute of the expand-attribute file, kept by its key.
    struct TExpandAttr {
        QString key;
        QString value;
        bool readOnly = false;
        int type = 0;
    };
    // The content of the expand-attribute file: "insert" and the "expands".
    void LoadExpandAttr(const QJsonObject& object);
    int GetInsertPos() const { return m_insertPos; }
    const QMap<QString, TExpandAttr>& GetExpandAttrs() const { return m_expandAttrs; }

signals:
    void templateContentChanged();
    void bModifyChanged();
    void bBimViewShowChanged();
    void projGuidChanged();
    void projImageChanged();
    void projInfoChanged();

private:
    void FillInfoRows(bool modifiable);
    void SetImage(const QString& url);

    SProjectInfoData m_info;
    // The server project's name on the service, as far as the card knows.
    QString m_serviceName;
    bool m_modifiable = true;
    bool m_bimViewShow = false;
    QString m_image;
    QJsonArray m_rows;
    int m_insertPos = 0;
    QMap<QString, TExpandAttr> m_expandAttrs;
};

}  // namespace HalvoEditor
