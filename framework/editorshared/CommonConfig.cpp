/*
 * Keeps the editor's settings in one process-wide map, which initCommonConfig fills and
 * getConfigInfo reads; before that call lookups give "".
 */
#include "framework/editorshared/CommonConfig.h"

#include <QCoreApplication>
#include <QJsonObject>

#include "framework/editorshared/ReadJsonFile.h"

namespace EditorShared {

CommonConfig& CommonConfig::getInstance() {
    static CommonConfig instance;
    return instance;
}

void CommonConfig::initCommonConfig() {
    QJsonObject object;
    if (!ReadJsonFile(QCoreApplication::applicationDirPath() + QStringLiteral("/editorConfig.json"), object)) return;
    // Reading again overwrites keys found in the file and keeps entries the file no longer has.
    for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry)
        m_entries.insert(entry.key(), entry.value().isString() ? entry.value().toString() : QString());
}

QString CommonConfig::getConfigInfo(const QString& key) const { return m_entries.value(key); }

}  // namespace EditorShared
