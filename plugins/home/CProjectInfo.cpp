#include "plugins/home/CProjectInfo.h"

#include <QFile>
#include <QtDebug>

namespace HalvoEditor {

namespace {

QString TemplateText(const QString& path) {
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "open file " + path + "failed:" + file.errorString();
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void CProjectInfo::clear() {
    if (!m_modifiable) {
        m_modifiable = true;
        emit isModifyChanged();
    }
    const QString kept = m_info.templateContent;
    m_info = SProjectInfoData();
    m_info.templateContent = kept;
    emit projInfoChanged();
}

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
    m_info.templateContent = TemplateText(strTemp);
    m_info.extendedAttrs.insert("deptId", deptID);
    m_info.extendedAttrs.insert("deptName", deptName);
    m_info.code = projIotCode;
    m_info.basemap = earthConfig;
}

void CProjectInfo::setTemplateContent(const QString& text) {
    if (text == m_info.templateContent) return;
    m_info.templateContent = text;
    emit templateContentChanged();
}

void CProjectInfo::LoadProjInfo(const SProjectInfoData& info, bool modifiable) {
    const bool templateChanged = info.templateContent != m_info.templateContent;
    m_info = info;
    if (modifiable != m_modifiable) {
        m_modifiable = modifiable;
        emit isModifyChanged();
    }
    if (templateChanged) emit templateContentChanged();
    emit projInfoChanged();
}

}  // namespace HalvoEditor
