#pragma once

// The record of the home page's project information card.
#include <QMap>
#include <QString>

namespace HalvoEditor {

struct SProjectInfoData {
    QString guid;
    QString name;
    QString type;          // "CIM" for a scene project
    QString templateFile;  // "CompTemplate.json" when the project carries a template
    QString longitude;
    QString latitude;
    QString image;
    QString templateContent;  // the attribute template as JSON text
    QString provinceId;
    QString provinceName;
    QString cityId;
    QString cityName;
    QString regionId;
    QString regionName;
    QString code;     // IoT asset code
    QString basemap;  // 3D earth configuration
    QString proj4;
    QMap<QString, QString> extendedAttrs;
};

}  // namespace HalvoEditor
