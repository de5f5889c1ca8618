/*
 * Reads a JSON object into a map and hands out its values as strings.
 */
#include "framework/sdk/CSDKConfig.h"

#include <QJsonObject>

#include "framework/editorshared/ReadJsonFile.h"

namespace HalvoSDK {

// When the file cannot be read, the values of an earlier Load stay.
bool CSDKConfig::Load(const QString& path) {
    QJsonObject object;
    if (!EditorShared::ReadJsonFile(path, object)) return false;
    m_config = object.toVariantMap();
    return true;
}

QString CSDKConfig::GetDllName() { return GetValue(QStringLiteral("dllName")); }

// A missing key gives an empty string.
QString CSDKConfig::GetValue(const QString& key) { return m_config.value(key).toString(); }

}  // namespace HalvoSDK
