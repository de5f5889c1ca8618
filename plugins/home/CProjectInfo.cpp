/*
 * Keeps one project's record together with the JSON rows a view shows for it. LoadProjInfo
 * replaces the record and has FillInfoRows rebuild the rows; setJsonData carries an edit back into
 * both the row and the matching field. changeServiceProjName compares the name row with the last
 * name known to be the service's and sends a rename in a task. The template is held as plain text
 * and parsed as JSON only for export.
 */
#include "plugins/home/CProjectInfo.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include "framework/editorshared/CommonConfig.h"
#include "framework/editorshared/VXMApi.h"
#include "framework/kernel/ProjectTasks.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/CEditorControl.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/HomeKeys.h"

namespace HalvoEditor {

namespace {

// An empty path is a normal case, no template chosen, and gives empty text without a warning.
QString TemplateText(const QString& path) {
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "open file " + path + "failed:" + file.errorString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Fixes the shape of a row: setJsonData finds it by "key" and replaces only "value", so the other
// entries survive an edit.
QJsonObject Row(const QString& key, const QJsonValue& value, bool readOnly, int type) {
    return {{"key", key}, {"value", value}, {"visible", true}, {"readOnly", readOnly}, {"type", type}};
}

bool SessionFromSdk() {
    CEditorControl* control = CHomeApp::GetInstance().GetMgr<CEditorControl>();
    return control && control->isBimKit();
}

}  // namespace

void CProjectInfo::SetImage(const QString& url) {
    // A view bound to the image does not react to an equal url. Passing through the default
    // picture first makes it see a change, for example when the file behind the same path was
    // rewritten.
    if (url == m_image) {
        m_image = QStringLiteral("qrc:/images/card_ic_default.png");
        emit projImageChanged();
    }
    m_image = url;
    emit projImageChanged();
}

void CProjectInfo::clear() {
    if (!m_modifiable) {
        m_modifiable = true;
        emit bModifyChanged();
    }
    if (m_bimViewShow) {
        m_bimViewShow = false;
        emit bBimViewShowChanged();
    }
    SetImage(QString());
    // The template text is carried over the reset of the record; the template's file name is not.
    const QString kept = m_info.templateContent;
    m_info = SProjectInfoData();
    m_info.templateContent = kept;
    m_rows = QJsonArray();
}

// The rows are rebuilt from nothing in display order. For a modifiable CIM project without a
// department, outside a BIM kit session and with proj4_info set to "1", they are name, guid, type,
// template, region and proj4; a BIM project under the same conditions gets just name and type.
void CProjectInfo::FillInfoRows(bool modifiable) {
    const bool bim = m_info.type == QLatin1String("BIM");
    m_rows = QJsonArray();
    m_rows.append(Row(ATTR_PROJ_NAME, m_info.name, false, 0));
    if (!bim) m_rows.append(Row(ATTR_PROJ_GUID, m_info.guid, true, 0));
    m_rows.append(Row(ATTR_PROJ_TYPE, m_info.type == QLatin1String("CIM") ? QStringLiteral("场景工程")
                                                                             : QStringLiteral("BIM工程"),
                      true, 0));
    // The test is for the key, not its content: an empty department name still gets a row.
    if (m_info.extendedAttrs.contains("deptName"))
        m_rows.append(Row(QStringLiteral("所属项目部"), m_info.extendedAttrs.value("deptName"), true, 0));
    if (modifiable && !bim) {
        m_rows.append(Row(ATTR_TEMPLATE, m_info.templateFile, true, 2));
        // This row's value is an object with ids and names, unlike the text values of the others.
        const QJsonObject region{{"pId", m_info.provinceId}, {"pName", m_info.provinceName},
                                 {"cId", m_info.cityId},     {"cName", m_info.cityName},
                                 {"rId", m_info.regionId},   {"rName", m_info.regionName}};
        m_rows.append(Row(ATTR_BELONGS_REGION, region, false, 3));
    }
    const bool sdk = SessionFromSdk();
    // The configuration switch counts only for projects that are not BIM; a BIM kit session shows
    // the row for both kinds.
    if (sdk || (EditorShared::CommonConfig::getInstance().getConfigInfo("proj4_info") == QLatin1String("1") && !bim))
        m_rows.append(Row(ATTR_PROJ4, m_info.proj4, false, 0));
    if (sdk) m_rows.append(Row(ATTR_IOT_CODE, m_info.code, false, 0));
    emit projInfoChanged();
}

// Only the first row with the key is edited. A key without a row changes neither the record nor
// the view: a template path for a BIM project, which has no template row, is ignored.
void CProjectInfo::setJsonData(QString strKey, QString strValue, bool bNty) {
    for (int i = 0; i < m_rows.size(); ++i) {
        // toObject() gives a copy, so the edited row has to be put back with replace().
        QJsonObject row = m_rows.at(i).toObject();
        if (row.value("key").toString() != strKey) continue;
        // The value is a path: the row and templateFile keep it, while the content is read from
        // the file now.
        if (strKey == ATTR_TEMPLATE) m_info.templateContent = TemplateText(strValue);
        row.insert("value", strValue);
        m_rows.replace(i, row);
        if (strKey == ATTR_PROJ_GUID) m_info.guid = strValue;
        if (strKey == ATTR_PROJ_NAME) m_info.name = strValue;
        // The row holds the label and the record the short code, so the label chosen in
        // FillInfoRows is translated back here.
        if (strKey == ATTR_PROJ_TYPE)
            m_info.type = strValue == QStringLiteral("场景工程") ? QStringLiteral("CIM") : QStringLiteral("BIM");
        if (strKey == ATTR_TEMPLATE) m_info.templateFile = strValue;
        if (strKey == ATTR_PROJ4) m_info.proj4 = strValue;
        if (strKey == ATTR_IOT_CODE) m_info.code = strValue;
        if (bNty) emit projInfoChanged();
        return;
    }
}

bool CProjectInfo::ExportTemplateTo(const QString& folder) const {
    // The text is parsed before the file is opened, so an invalid or empty template does not
    // truncate an earlier export.
    const QJsonDocument document = QJsonDocument::fromJson(m_info.templateContent.toUtf8());
    if (document.isNull()) return false;
    QFile file(folder + "/CompTemplate.json");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(document.toJson(QJsonDocument::Indented)) >= 0;
}

void CProjectInfo::exportConfigFile() {
    // The folder dialog is a widget: it needs a widget application.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // ExportTemplateTo makes the same test; made here too, it spares the user a folder dialog that
    // could lead to nothing.
    if (QJsonDocument::fromJson(m_info.templateContent.toUtf8()).isNull()) return;
    const QString folder = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("选择导出的文件夹"), QString(),
                                                             QFileDialog::ShowDirsOnly);
    if (!folder.isEmpty()) ExportTemplateTo(folder);
}

void CProjectInfo::changeServiceProjName() {
    QString newName;
    for (const QJsonValue& value : m_rows) {
        if (value.toObject().value("key").toString() != ATTR_PROJ_NAME) continue;
        newName = value.toObject().value("value").toString();
        break;
    }
    // The row's edit is already in the record: the name the card was loaded
    // with, or last renamed to, is the service's.
    if (newName == m_serviceName) return;
    // The service is asked in a task of the home page; the card is shown again once it answered.
    const QString guid = m_info.guid;
    // The task's work gets copies of the guid and name and does not touch this object; members are
    // used only in the result function.
    QORA::ProjectTasks::getInstance()->start(
        QString::fromLatin1(CAsyncWorker::kScope), this,
        [guid, newName](QORA::TaskControl&) {
            return EditorShared::VXMApi::SetProjNameToService(guid, newName) ? QORA::TaskResult::success()
                                                                            : QORA::TaskResult::failure(QString());
        },
        [this, guid, newName](const QORA::TaskResult& result) {
            if (result.cancelled) return;
            if (result.ok) {
                // Only a success moves the known name. After a failure it still differs from the
                // row, so calling again with the same name sends the request again.
                m_serviceName = newName;
                if (CEditorControl* control = CHomeApp::GetInstance().GetMgr<CEditorControl>())
                    control->updateProjName(guid, newName);
            }
            emit projInfoChanged();
        });
}

// Writes the record only: the rows are not rebuilt and no signal is sent. Longitude and latitude
// have no place in the region row.
void CProjectInfo::setBelongRegion(QString provinceId, QString provinceName, QString cityId, QString cityName,
                                   QString regionId, QString regionName, QString longitude, QString latitude) {
    m_info.provinceId = provinceId;
    m_info.provinceName = provinceName;
    m_info.cityId = cityId;
    m_info.cityName = cityName;
    m_info.regionId = regionId;
    m_info.regionName = regionName;
    m_info.longitude = longitude;
    m_info.latitude = latitude;
}

void CProjectInfo::setProjInfo(QString projName, QString projType, QString strTemp, QString deptID, QString deptName,
                               QString projIotCode, QString earthConfig) {
    m_info.name = projName;
    m_info.type = projType;
    m_info.templateFile = strTemp;
    // The file is read once, now; later changes to it do not reach the record.
    m_info.templateContent = TemplateText(strTemp);
    m_info.extendedAttrs.insert("deptId", deptID);
    m_info.extendedAttrs.insert("deptName", deptName);
    m_info.code = projIotCode;
    m_info.basemap = earthConfig;
}

void CProjectInfo::setTemplateContent(const QString& text) {
    // Stops a view that writes back the text it was just told about from raising the signal again.
    if (text == m_info.templateContent) return;
    m_info.templateContent = text;
    emit templateContentChanged();
}

void CProjectInfo::LoadProjInfo(const SProjectInfoData& info, bool modifiable) {
    // Compared before the record is overwritten; the signal waits until after, so that its
    // handlers read the new guid.
    const bool guidChanged = info.guid != m_info.guid;
    m_info = info;
    m_serviceName = info.name;
    if (guidChanged) emit projGuidChanged();
    if (modifiable != m_modifiable) {
        m_modifiable = modifiable;
        emit bModifyChanged();
    }
    const bool bimView = modifiable && info.type == QLatin1String("BIM");
    if (bimView != m_bimViewShow) {
        m_bimViewShow = bimView;
        emit bBimViewShowChanged();
    }
    SetImage(info.image.isEmpty() ? QStringLiteral("qrc:/images/card_ic_big.png") : "file:///" + info.image);
    FillInfoRows(modifiable);
}

// Adds to what is already held: a repeated key takes the later entry, and the map orders the
// attributes by key, not by their place in the file. A missing "insert" gives position 0.
void CProjectInfo::LoadExpandAttr(const QJsonObject& object) {
    m_insertPos = object.value("insert").toInt();
    for (const QJsonValue& element : object.value("expands").toArray()) {
        const QJsonObject expand = element.toObject();
        const TExpandAttr attr{expand.value("key").toString(), expand.value("value").toString(),
                               expand.value("readOnly").toBool(), expand.value("type").toInt()};
        m_expandAttrs.insert(attr.key, attr);
    }
}

}  // namespace HalvoEditor
