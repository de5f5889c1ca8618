#pragma once

// Texts shared by the units of the home plug-in: project attribute names (the
// labels of the project information rows and the keys that match them), the
// keys of the home page's item maps, server status codes and the home tab.
#include <QString>

#include <string>

namespace HalvoEditor {

// Project attribute names, shown to the user.
inline const QString ATTR_PROJ_GUID = QStringLiteral("工程Guid");
inline const QString ATTR_PROJ_NAME = QStringLiteral("工程名称");
inline const QString ATTR_BELONGS_REGION = QStringLiteral("所属行政区");
inline const QString ATTR_TEMPLATE = QStringLiteral("属性模板");
inline const QString ATTR_PROJ_TYPE = QStringLiteral("工程类型");
inline const QString ATTR_EARTH_CONFIG = QStringLiteral("三维地球配置");
inline const QString ATTR_IOT_CODE = QStringLiteral("物联资产编号");
inline const QString ATTR_PROJ4 = QStringLiteral("地理坐标系投影参数（PROJ4标准参数）");
inline const QString ATTR_TEMPLATE_EDIT = QStringLiteral("属性模板编辑");

// Keys of the tree and list item maps.
inline const QString ITEM_TEXT1 = QStringLiteral("text1");
inline const QString ITEM_TEXT2 = QStringLiteral("text2");
inline const QString ITEM_IMAGE1 = QStringLiteral("image1");
inline const QString ITEM_IMAGE2 = QStringLiteral("image2");
inline const QString ITEM_IS_DEMO = QStringLiteral("isDemo");
inline const QString ITEM_TYPE = QStringLiteral("type");
inline const QString ITEM_NEED_UPGRADE = QStringLiteral("needUpgrade");
// The "type" of organisation nodes.
inline const QString ITEM_ORG_TYPE = QStringLiteral("orgType");

// The custom-map key of a local project whose data must be upgraded.
inline const std::wstring CUSTOM_NEED_UPGRADE = L"needUpgrade";
// The project parameter naming how a project's model was imported.
inline const std::wstring PARAM_IMPORT_SOURCE_TYPE = L"editor_import_source_type";

// The home page's own tab, as opposed to the editor tabs.
inline const QString MAIN_TAB = QStringLiteral("main");

// Status codes of the server's project-status and upload-status replies.
inline const QString STATUS_0 = QStringLiteral("0");
inline const QString STATUS_1 = QStringLiteral("1");
inline const QString STATUS_2 = QStringLiteral("2");
inline const QString STATUS_3 = QStringLiteral("3");
inline const QString STATUS_FAILED = QStringLiteral("-1");

}  // namespace HalvoEditor
